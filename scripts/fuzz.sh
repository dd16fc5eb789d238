#!/usr/bin/env bash
# Builds the libFuzzer targets (SOAP answers, base64, Orfeo answers) with clang and runs each for a bounded time.
#   scripts/fuzz.sh [seconds per fuzzer, default 60]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-${FUZZ_SECONDS:-60}}"
build="${FUZZ_BUILD_DIR:-$here/build-fuzz}"

CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESTREL_FUZZ=ON >/dev/null
cmake --build "$build" --target soap_answer_fuzzer base64_fuzzer orfeo_xml_fuzzer

corpus="$build/fuzz-corpus"
mkdir -p "$corpus/soap_answer_fuzzer" "$corpus/base64_fuzzer" "$corpus/orfeo_xml_fuzzer"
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

status=0
for fuzzer in soap_answer_fuzzer base64_fuzzer orfeo_xml_fuzzer; do
  echo "== $fuzzer ($seconds s)"
  if ! "$build/bin/$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$build/$fuzzer-" "$corpus/$fuzzer"; then
    status=1
  fi
done
exit $status
