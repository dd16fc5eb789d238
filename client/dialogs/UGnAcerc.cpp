/*
 * Shows program, version and machine details in a fixed-size box. PGn_Acercade stores the caller's
 * texts, and FormShow later moves them into the labels, so it should be called before the box is
 * shown. Memory and disk figures are read afresh on each show and turned into text by small
 * formatting functions that share one digit grouper. Without a stored file name, the box falls
 * back to the path of the running executable.
 */
#include "dialogs/UGnAcerc.h"

#include "core/Dialogs.h"
#include "core/FormatSettings.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStorageInfo>
#include <QVBoxLayout>

namespace {

// Digits in groups of three with the process-wide thousands separator.
QString Agrupado(quint64 value) {
    QString digits = QString::number(value);
    // Works from the right so that positions still to be visited do not shift. For 2097152,
    // separators go in at 4 and then at 1, giving 2,097,152; three digits or fewer get none.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, FormatSettings.ThousandSeparator);
    return digits;
}

QString CopyrightLine() {
    return QStringLiteral("Copyright © %1 Corvane S.A.S. Todos los derechos reservados.").arg(QDate::currentDate().year());
}

}  // namespace

// Figures that cannot be read keep their zero defaults; nothing is raised.
TMachineFigures ReadMachineFigures() {
    TMachineFigures m;
    QFile f(QStringLiteral("/proc/meminfo"));
    quint64 availableKb = 0, totalKb = 0;
    if (f.open(QIODevice::ReadOnly)) {
        // Files under /proc report a size of zero, so the whole content is read at once instead of
        // relying on the size or an end-of-file test.
        for (const QByteArray& line : f.readAll().split('\n')) {
            // Collapses the padding between name and number, so "MemTotal:   16384 kB" splits into
            // "MemTotal:", "16384" and "kB".
            const QList<QByteArray> w = line.simplified().split(' ');
            if (w.size() < 2) continue;
            if (w[0] == "MemTotal:") totalKb = w[1].toULongLong();
            else if (w[0] == "MemAvailable:") availableKb = w[1].toULongLong();
        }
    }
    m.totalMemoryBytes = totalKb * 1024;
    // The guard avoids a division by zero and an unsigned wrap-around when the available figure
    // exceeds the total. The percentage is cut, not rounded: 8000 kB in total with 5000 available
    // gives 37, not 37.5.
    if (totalKb > 0 && availableKb <= totalKb) m.memoryLoad = int((totalKb - availableKb) * 100 / totalKb);
    const QStorageInfo volume(QDir::currentPath());
    // Clamped at zero before the conversion, as a negative count would become a huge unsigned
    // number.
    if (volume.isValid()) m.freeDiskBytes = quint64(std::max<qint64>(0, volume.bytesAvailable()));
    return m;
}

QString MemoriaTotalTexto(quint64 bytes) { return Agrupado(bytes / 1024) + QStringLiteral(" KB"); }

QString MemoriaUsadaTexto(int load) { return QStringLiteral("%1 %").arg(load); }

// Both divisions drop the remainder, so anything under one megabyte shows as 0.
QString LibreTexto(quint64 bytes) { return Agrupado(bytes / 1024 / 1024) + QStringLiteral(" MB libres"); }

TFrmGnAcerc::TFrmGnAcerc(TComponent* owner, QWidget* parent) : TForm(owner, parent) {
    Name = QStringLiteral("FrmGnAcerc");
    SetCaption(QStringLiteral("Acerca de CORVANE VUV"));
    Position = poScreenCenter;
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    auto* raiz = new QVBoxLayout(this);
    auto* marco = new QFrame(this);
    marco->setFrameShape(QFrame::Panel);
    marco->setFrameShadow(QFrame::Raised);
    Panel1 = marco;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* panel = new QGridLayout(Panel1);
    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setPixmap(QPixmap(QStringLiteral(":/images/corvane.jpg")).scaled(96, 96, Qt::KeepAspectRatio));
    // The icon spans the first four rows of column 0; titles use column 1 and values columns 2 and
    // 3.
    panel->addWidget(ProgramIcon, 0, 0, 4, 1, Qt::AlignTop);

    // Creates a value label, stores it in the member passed by reference and returns it, so it can
    // be placed in the same expression. The text can be selected with the mouse for copying.
    auto valor = [this](QLabel*& l, const char* name, const QString& text = {}) {
        l = new QLabel(text, Panel1);
        l->setObjectName(QLatin1String(name));
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    int fila = 0;
    // Adds a title and value pair on the current row and advances fila. Rows placed without it
    // must advance fila themselves, or the next widget lands on the same row.
    auto renglon = [&](const QString& titulo, QLabel* l) {
        auto* t = new QLabel(titulo, Panel1);
        panel->addWidget(t, fila, 1);
        panel->addWidget(l, fila, 2, 1, 2);
        ++fila;
    };
    renglon(QStringLiteral("Título:"), valor(LblCaption, "LblCaption", QStringLiteral("Transferencia de Archivos")));
    renglon(QStringLiteral("Nombre del Archivo:"), valor(lblArchivo, "lblArchivo"));
    renglon(QStringLiteral("Fecha Archivo Cliente:"), valor(LblFechaCliente, "LblFechaCliente"));
    renglon(QStringLiteral("Fecha Archivo Servidor:"), valor(LblFechaServidor, "LblFechaServidor"));
    renglon(QStringLiteral("Versión Cliente:"), valor(nVersionCliente, "nVersionCliente"));
    renglon(QStringLiteral("Versión Servidor:"), valor(nVersionServidor, "nVersionServidor"));
    panel->addWidget(new QLabel(QStringLiteral("Memoria:"), Panel1), fila++, 1);
    renglon(QStringLiteral("Memoria Sistema"), valor(LblMemoriaTotal, "LblMemoriaTotal"));
    renglon(QStringLiteral("Memoria Usada"), valor(LblMemoriaUsada, "LblMemoriaUsada"));
    renglon(QStringLiteral("Libre:"), valor(lblLibre, "lblLibre"));
    // From here the rows span all four columns, which works because they start well below the
    // icon.
    panel->addWidget(valor(Label1, "Label1", QStringLiteral("Corvane S.A.S. — Bogotá, Colombia")), fila++, 0, 1, 4);
    panel->addWidget(valor(Label2, "Label2",
                           QStringLiteral("Este programa está protegido por las leyes de derechos de autor.")),
                     fila++, 0, 1, 4);
    panel->addWidget(valor(LblCprght, "LblCprght"), fila++, 0, 1, 4);
    raiz->addWidget(Panel1);

    auto* botones = new QHBoxLayout;
    OkButton = new QPushButton(QStringLiteral("&Aceptar"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);
    botones->addStretch(1);
    botones->addWidget(OkButton);
    botones->addStretch(1);
    raiz->addLayout(botones);
    connect(OkButton, &QPushButton::clicked, this, Guarded([this] { OKButtonClick(this); }));
}

TFrmGnAcerc::~TFrmGnAcerc() { DoDestroy(); }

void TFrmGnAcerc::PGn_Acercade(const QString& pApplicationName, const QString& pFileName,
                               const QString& pFechaCliente, const QString& pVersionCliente,
                               const QString& pFechaServidor, const QString& pVersionServidor) {
    FApplicationName = pApplicationName;
    FFileName = pFileName;
    FFechaCliente = pFechaCliente;
    FVersionCliente = pVersionCliente;
    FFechaServidor = pFechaServidor;
    FVersionServidor = pVersionServidor;
    LblCprght->setText(CopyrightLine());
}

void TFrmGnAcerc::showEvent(QShowEvent* e) {
    TForm::showEvent(e);
    Application.Run([&] { FormShow(this); });
}

void TFrmGnAcerc::FormShow(TComponent* Sender) {
    (void)Sender;
    const TMachineFigures m = ReadMachineFigures();
    LblMemoriaTotal->setText(MemoriaTotalTexto(m.totalMemoryBytes));
    LblMemoriaUsada->setText(MemoriaUsadaTexto(m.memoryLoad));
    lblLibre->setText(LibreTexto(m.freeDiskBytes));
    // The file name decides whether caller data is used at all: when it is empty, a stored
    // application name is ignored and the title label keeps its current text.
    if (!FFileName.isEmpty()) {
        QString titulo = FApplicationName;
        const qsizetype guion = titulo.lastIndexOf(QLatin1Char('-'));
        // Keeps what follows the last hyphen, so "Suite - Nómina" becomes "Nómina" after trimming;
        // a title without a hyphen is used whole.
        if (guion >= 0) titulo = titulo.mid(guion + 1);
        LblCaption->setText(titulo.trimmed());
        lblArchivo->setText(FFileName);
    } else {
        lblArchivo->setText(QCoreApplication::applicationFilePath().toLower());
    }
    LblFechaCliente->setText(FFechaCliente);
    LblFechaServidor->setText(FFechaServidor);
    nVersionCliente->setText(FVersionCliente);
    nVersionServidor->setText(FVersionServidor);
    // Recomputed here so that the year is current and the line is filled even if PGn_Acercade was
    // never called.
    LblCprght->setText(CopyrightLine());
}

void TFrmGnAcerc::OKButtonClick(TComponent* Sender) {
    (void)Sender;
    // Only records the result; the window is not closed here directly.
    ModalResult = mrOk;
}
