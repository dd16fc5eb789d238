#include "entry/HostEntry.h"

#include "core/Application.h"
#include "controls/Captura.h"
#include "transfer/DtmVestrel.h"
#include "core/Exceptions.h"
#include "core/FormatSettings.h"
#include "transfer/FrmVestrel.h"
#include "dms/RegistroDMS.h"
#include "forms/Session.h"

#include <QStringList>
#include <cstdio>
#include <utility>

namespace {

TFrmVestrel* gFrmPrincipal = nullptr;

// Blanks and control characters: what the platform's Trim removes.
bool IsBlank(QChar c) { return c.unicode() <= 0x20; }

QString TrimBlanks(const QString& s) {
    qsizetype a = 0, b = s.size();
    while (a < b && IsBlank(s[a])) ++a;
    while (b > a && IsBlank(s[b - 1])) --b;
    return s.mid(a, b - a);
}

}  // namespace

void ParseHostFilter(QString& condicion, qint64* pasos) {
    // The condition is read from the front, item by item (a word, or a
    // double-quoted phrase); the first item whose upper-case form begins with
    // AND is the result, so reading stops there. [inicio, fin) is what is left;
    // `fin` (one past the last non-blank character) never moves. Every
    // character is looked at a bounded number of times: `pasos` counts them.
    const QString texto = condicion;
    const qsizetype n = texto.size();
    qint64 vistos = 0;
    qsizetype fin = n;
    while (fin > 0 && IsBlank(texto[fin - 1])) --fin, ++vistos;
    qsizetype inicio = 0;
    auto trimFront = [&] {
        while (inicio < fin && IsBlank(texto[inicio])) ++inicio, ++vistos;
    };
    QString resultado;
    bool hallado = false;
    auto item = [&](qsizetype a, qsizetype b) {
        vistos += b - a;
        const QString t = TrimBlanks(texto.mid(a, b - a));
        if (t.toUpper().startsWith(QLatin1String("AND"))) {
            resultado = t;
            hallado = true;
        }
    };

    trimFront();
    while (!hallado && inicio < fin) {
        qsizetype i = inicio;
        bool frase = false;
        qsizetype finPalabra = inicio;  // one past the word's last character
        for (; i < n; ++i) {
            ++vistos;
            const QChar c = texto[i];
            if (c == u' ') { finPalabra = i; break; }
            // The word so far, trimmed, equals the trimmed condition once it
            // reaches the condition's last non-blank character.
            if (c != u'"' && i >= fin - 1) { finPalabra = i + 1; break; }
            if (c == u'"') { frase = true; break; }
        }
        if (!frase) {
            item(inicio, finPalabra);
            inicio = finPalabra;
            trimFront();
            continue;
        }
        // Characters glued to the front of the quote are a word of their own.
        item(inicio, i);
        if (hallado) break;
        const qsizetype cierre = texto.indexOf(u'"', i + 1);
        if (cierre < 0 || cierre >= n) {
            // No closing quote: the rest is read as ordinary words. No quote
            // follows, so this search runs once.
            vistos += n - i;
            inicio = i + 1;
        } else {
            item(i + 1, cierre);
            inicio = cierre + 1;
        }
        trimFront();
    }
    if (pasos) *pasos = vistos;
    condicion = resultado;
}

void SplitClientVersion(const QString& valor, QString& version, QString& fecha) {
    const QStringList partes = valor.split(u';');
    version = partes.value(0);
    fecha = partes.value(1);
}

TFrmVestrel* MainFormReference() { return gFrmPrincipal; }

namespace {

// Frees the three objects and clears their references; with `cerrar` the
// lookup dialog and the main form are closed first. Each object is freed
// even when its close handler fails; the failure is reported through the
// application's error handling.
void FreeModules(bool cerrar) {
    if (TCaptura* c = std::exchange(Captura, nullptr)) {
        if (cerrar) Application.Run([&] { c->Close(); });
        delete c;
    }
    if (TFrmVestrel* f = std::exchange(FrmVestrel, nullptr)) {
        gFrmPrincipal = nullptr;
        if (cerrar) Application.Run([&] { f->Close(); });
        delete f;
    }
    gFrmPrincipal = nullptr;
    if (TDtmVestrel* d = std::exchange(DtmVestrel, nullptr)) delete d;
}

}  // namespace

void CreateModules() {
    RegistrarFormasDMS();
    DtmVestrel = new TDtmVestrel(&Application);
    FrmVestrel = new TFrmVestrel(&Application);
    Captura = new TCaptura(&Application);
    gFrmPrincipal = FrmVestrel;
}

intptr_t LoadModule(const THostValues& v) {
    // The host is expected to unload before it loads again; if it does not,
    // the earlier objects are freed first rather than left behind, without
    // being closed: closing the main form would record the program's exit and
    // ask the host to end.
    FreeModules(false);

    gStServidor = v.servidor;
    gStUsuarioHost = v.usuario;
    gStLoginValor2 = v.loginValor2;
    gStSesionHost = v.sesion;
    gStFiltroHost = v.filtro;
    gStLoginValor1 = v.loginValor1;
    if (!TrimBlanks(gStFiltroHost).isEmpty()) ParseHostFilter(gStFiltroHost);
    gStProtocolo = v.protocolo;

    gStServerGUID = ServerIdentity::kGUID;
    gStServerName = ServerIdentity::kName;
    gStServerGUIDNet = ServerIdentity::kGUIDNet;
    gStServerNameNet = ServerIdentity::kNameNet;
    gStPublicKeyToken = ServerIdentity::kPublicKeyToken;

    SplitClientVersion(v.versionFecha, gStVersionCliente, gStFechaCliente);

    CreateModules();
    return gFrmPrincipal ? intptr_t(gFrmPrincipal->Handle()) : 0;
}

void UnloadModule() { FreeModules(true); }

void ResizeHeight(int32_t alto) {
    if (gFrmPrincipal) gFrmPrincipal->CambiarAltura(alto);
}

void ResizeSize(int32_t alto, int32_t ancho) {
    if (gFrmPrincipal) gFrmPrincipal->CambiarTamano(alto, ancho);
}

void ResizeSizeText(const QString& alto, const QString& ancho) {
    if (!gFrmPrincipal) {
        // Before a load there is no window to show an error over, and a modal
        // box would hold an unattended host: the bad text is only reported on
        // the standard error stream.
        try {
            StrToInt(alto);
            StrToInt(ancho);
        } catch (const EConvertError& e) {
            std::fprintf(stderr, "CambiarTamanoW: %s\n", e.Message().toUtf8().constData());
        }
        return;
    }
    const int32_t a = StrToInt(alto);
    const int32_t b = StrToInt(ancho);
    ResizeSize(a, b);
}
