#!/usr/bin/env bash
# Builds the libFuzzer targets (SOAP answers, base64, Orfeo answers) with clang and runs each for a bounded time.
#   scripts/fuzz.sh [seconds per fuzzer, default 60]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-${FUZZ_SECONDS:-60}}"
build="${FUZZ_BUILD_DIR:-$here/build-fuzz}"

CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESTREL_FUZZ=ON >/dev/null
fuzzers="soap_answer_fuzzer base64_fuzzer orfeo_xml_fuzzer qbe_criteria_fuzzer qbe_saved_query_fuzzer dictionary_fuzzer"
# shellcheck disable=SC2086
cmake --build "$build" --target $fuzzers

corpus="$build/fuzz-corpus"
for fuzzer in $fuzzers; do mkdir -p "$corpus/$fuzzer"; done
# Seeds: a status answer, a fault, a nil result; base64 with padding and blanks.
printf '%s' '<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body><GetInterfaceInstalledOnServerResponse xmlns="Tessaline.HTTPRIO.Documentation"><GetInterfaceInstalledOnServerResult>2</GetInterfaceInstalledOnServerResult></GetInterfaceInstalledOnServerResponse></s:Body></s:Envelope>' >"$corpus/soap_answer_fuzzer/ok.xml"
printf '%s' '<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body><s:Fault><faultcode>s:Server</faultcode><faultstring>falla</faultstring></s:Fault></s:Body></s:Envelope>' >"$corpus/soap_answer_fuzzer/fault.xml"
printf '%s' '<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/" xmlns:i="http://www.w3.org/2001/XMLSchema-instance"><s:Body><GetInterfaceInstalledOnServerResponse><GetInterfaceInstalledOnServerResult i:nil="true"/></GetInterfaceInstalledOnServerResponse></s:Body></s:Envelope>' >"$corpus/soap_answer_fuzzer/nil.xml"
printf '%s' 'SGVs bG8=' >"$corpus/base64_fuzzer/hello.txt"
printf '%s' 'QQ==' >"$corpus/base64_fuzzer/a.txt"
# Orfeo answers: rows, a row without a column, an entity declaration.
printf '%s' '<Radicados><Row><Radicado>20250001</Radicado><Asunto>A &amp; B</Asunto><Fecha>2025-01-02</Fecha></Row></Radicados>' >"$corpus/orfeo_xml_fuzzer/rows.xml"
printf '%s' '<R><F><Radicado>1</Radicado></F><F/></R>' >"$corpus/orfeo_xml_fuzzer/missing.xml"
printf '%s' '<!DOCTYPE R [<!ENTITY a "x">]><R><F><Asunto>&a;</Asunto></F></R>' >"$corpus/orfeo_xml_fuzzer/entity.xml"
# Criteria rows (text, number, date, memo), then sort lines; saved queries; dictionaries.
printf '%s\n' 'JUAN' '>= 5' "between '2020/01/01' and 2020/12/31" 'EXPR(A.COD_EMPL > 1 AND UPPER(NOM_EMPL) LIKE '"'A%'"')' 'NOM_EMPL - DESC' >"$corpus/qbe_criteria_fuzzer/rows.txt"
printf '%s\n' '[SQL]' 'NOM_EMPL=in ('"'A','B'"')' 'COD_EMPL=EXPR((COD_EMPL + 1) * 2 >= 10)' 'FEC_INGR=dd/mm/yyyy' '[ORDER]' '0=COD_EMPL - ASC' >"$corpus/qbe_saved_query_fuzzer/query.kqb"
printf '%s' "{ texto: { traducciones: [ { original: 'Nombre', traducido: \"Name\", }, /* n */ { original: 12, traducido: true } ] } }" >"$corpus/dictionary_fuzzer/dict.json"

status=0
for fuzzer in $fuzzers; do
  echo "== $fuzzer ($seconds s)"
  if ! "$build/bin/$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$build/$fuzzer-" "$corpus/$fuzzer"; then
    status=1
  fi
done
exit $status
