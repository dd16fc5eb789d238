#include "HostEntry.h"

#include "Application.h"
#include "Captura.h"
#include "DtmVestrel.h"
#include "Exceptions.h"
#include "FormatSettings.h"
#include "FrmVestrel.h"
#include "RegistroDMS.h"
#include "Session.h"

#include <QStringList>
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

void ParseHostFilter(QString& condicion) {
    // The condition is consumed from the front: [inicio, fin) is what is
    // left of it; trailing blanks never move, so `fin` (one past the last
    // non-blank character) is fixed. Counters are full width.
    const QString texto = condicion;
    const qsizetype n = texto.size();
    qsizetype fin = n;
    while (fin > 0 && IsBlank(texto[fin - 1])) --fin;
    qsizetype inicio = 0;
    auto trimmedEmpty = [&] {
        qsizetype a = inicio;
        while (a < fin && IsBlank(texto[a])) ++a;
        return a >= fin;
    };
    auto trimFront = [&] {
        while (inicio < fin && IsBlank(texto[inicio])) ++inicio;
    };

    QStringList items;
    while (!trimmedEmpty()) {
        qsizetype i = inicio;
        bool frase = false;
        qsizetype finPalabra = inicio;  // one past the word's last character
        for (; i < n; ++i) {
            const QChar c = texto[i];
            if (c == u' ') { finPalabra = i; break; }
            // The word so far, trimmed, equals the trimmed condition once it
            // reaches the condition's last non-blank character.
            if (c != u'"' && i >= fin - 1) { finPalabra = i + 1; break; }
            if (c == u'"') { frase = true; break; }
        }
        if (!frase) {
            items << TrimBlanks(texto.mid(inicio, finPalabra - inicio));
            inicio = finPalabra;
            trimFront();
            continue;
        }
        // Characters glued to the front of the quote are a word of their own.
        const QString antes = TrimBlanks(texto.mid(inicio, i - inicio));
        if (!antes.isEmpty()) items << antes;
        const qsizetype cierre = texto.indexOf(u'"', i + 1);
        if (cierre < 0 || cierre >= n) {
            // No closing quote: the rest is read as ordinary words.
            items << QString();
            inicio = i + 1;
        } else {
            items << TrimBlanks(texto.mid(i + 1, cierre - i - 1));
            inicio = cierre + 1;
        }
        trimFront();
    }

    // From the last item down to the first: the earliest one that begins
    // with AND is the one left standing.
    QString resultado;
    for (qsizetype k = items.size() - 1; k >= 0; --k) {
        if (items[k].toUpper().startsWith(QLatin1String("AND"))) {
            resultado = items[k];
            items.removeAt(k);
        }
    }
    condicion = resultado;
}

void SplitClientVersion(const QString& valor, QString& version, QString& fecha) {
    const QStringList partes = valor.split(u';');
    version = partes.value(0);
    fecha = partes.value(1);
}

TFrmVestrel* MainFormReference() { return gFrmPrincipal; }

void CreateModules() {
    RegistrarFormasDMS();
    DtmVestrel = new TDtmVestrel(&Application);
    FrmVestrel = new TFrmVestrel(&Application);
    Captura = new TCaptura(&Application);
    gFrmPrincipal = FrmVestrel;
}

intptr_t LoadModule(const THostValues& v) {
    // The host is expected to unload before it loads again; if it does not,
    // the earlier objects go first rather than being left behind.
    UnloadModule();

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

void UnloadModule() {
    // Each object is freed even when its close handler fails; the failure is
    // reported through the application's error handling.
    if (TCaptura* c = std::exchange(Captura, nullptr)) {
        Application.Run([&] { c->Close(); });
        delete c;
    }
    if (TFrmVestrel* f = std::exchange(FrmVestrel, nullptr)) {
        gFrmPrincipal = nullptr;
        Application.Run([&] { f->Close(); });
        delete f;
    }
    gFrmPrincipal = nullptr;
    if (TDtmVestrel* d = std::exchange(DtmVestrel, nullptr)) delete d;
}

void ResizeHeight(int32_t alto) {
    if (gFrmPrincipal) gFrmPrincipal->CambiarAltura(alto);
}

void ResizeSize(int32_t alto, int32_t ancho) {
    if (gFrmPrincipal) gFrmPrincipal->CambiarTamano(alto, ancho);
}

void ResizeSizeText(const QString& alto, const QString& ancho) {
    const int32_t a = StrToInt(alto);
    const int32_t b = StrToInt(ancho);
    ResizeSize(a, b);
}
