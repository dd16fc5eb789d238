// vestrel_host: a stand-in for the suite's host program. It loads the module
// (CVestrel.zvpl) with dlopen, hands it the nine session values through
// ZluLoadDllW, embeds the window whose id comes back in its own main window,
// passes its size on through CambiarTamano and unloads the module on close.
// It talks to the module only through the exports.
//
// Session values: demo defaults, then an ini file (--config, section
// [Sesion]), then the command line (--protocolo, --login1, --servidor,
// --usuario, --login2, --sesion, --filtro, --version).
#include "peers/host/HostDialogLog.h"
#include "peers/host/HostProbe.h"
#include "entry/VestrelExports.h"

#include <QApplication>
#include <memory>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QResizeEvent>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <dlfcn.h>
#include <functional>

namespace {

struct TValue {
    const char* option;   // command-line option and ini key
    const char* help;
    QString value;        // demo default
};

// The container the module's window is placed in; it reports its size.
class TContainer : public QWidget {
public:
    std::function<void(int, int)> OnResize;
protected:
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        if (OnResize) OnResize(e->size().height(), e->size().width());
    }
};

class TModule {
public:
    bool Open(const QString& path, QString& error) {
        FHandle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!FHandle) { error = QString::fromLocal8Bit(dlerror()); return false; }
        LoadDllW = reinterpret_cast<TZluLoadDllW>(dlsym(FHandle, "ZluLoadDllW"));
        UnLoadDll = reinterpret_cast<TZluUnLoadDll>(dlsym(FHandle, "ZluUnLoadDll"));
        Tamano = reinterpret_cast<TCambiarTamano>(dlsym(FHandle, "CambiarTamano"));
        if (!LoadDllW || !UnLoadDll || !Tamano) { error = QStringLiteral("missing entry point"); return false; }
        return true;
    }
    void Unload() {
        if (FLoaded && UnLoadDll) UnLoadDll();
        FLoaded = false;
    }
    void* FHandle = nullptr;
    bool FLoaded = false;
    TZluLoadDllW LoadDllW = nullptr;
    TZluUnLoadDll UnLoadDll = nullptr;
    TCambiarTamano Tamano = nullptr;
};

class THostWindow : public QMainWindow {
public:
    explicit THostWindow(TModule& m) : FModule(m) {}
protected:
    void closeEvent(QCloseEvent* e) override {
        // The module's window lives inside ours: it goes before we do.
        FModule.Unload();
        QMainWindow::closeEvent(e);
    }
private:
    TModule& FModule;
};

const char16_t* W(const QString& s) { return reinterpret_cast<const char16_t*>(s.utf16()); }

}  // namespace

// Help needs no window system: they are answered before one is
// asked for, so they work without a display.
static bool OnlyPrints(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "-h" || a == "--help" || a == "-?" || a == "--help-all") return true;
    }
    return false;
}

// The dialogs of the module in an unattended run (see HostDialogLog.h).
extern "C" __attribute__((visibility("default"))) int32_t VestrelHostDialog(const TVestrelHostDialog* request,
                                                                            int32_t* result) {
    return LogHostDialog(request, result);
}

int main(int argc, char** argv) {
    std::unique_ptr<QCoreApplication> application;
    if (OnlyPrints(argc, argv))
        application = std::make_unique<QCoreApplication>(argc, argv);
    else
        application = std::make_unique<QApplication>(argc, argv);
    QCoreApplication& app = *application;
    QCoreApplication::setApplicationName(QStringLiteral("vestrel_host"));

    TValue values[] = {
        {"protocolo", "protocol (DCOM or another value)", QStringLiteral("DCOM")},
        {"login1", "login value A", QStringLiteral("demo")},
        {"servidor", "application server computer", QStringLiteral("localhost")},
        {"usuario", "user code", QStringLiteral("ADMIN")},
        {"login2", "login value B", QString()},
        {"sesion", "company code and user-type letter", QStringLiteral("1DSS")},
        {"filtro", "extra query condition", QString()},
        {"version", "client version and date, separated by ';'", QStringLiteral("1.0.0;26/12/2026")},
    };

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Loads CVestrel.zvpl and embeds its window."));
    parser.addHelpOption();
    QCommandLineOption moduleOpt(QStringLiteral("module"), QStringLiteral("module file"), QStringLiteral("file"),
                                 QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("CVestrel.zvpl")));
    QCommandLineOption configOpt(QStringLiteral("config"), QStringLiteral("ini file with a [Sesion] section"),
                                 QStringLiteral("file"));
    QCommandLineOption quitOpt(QStringLiteral("quit-after"), QStringLiteral("close the window after ms milliseconds"),
                               QStringLiteral("ms"));
    QCommandLineOption sizeOpt(QStringLiteral("size"), QStringLiteral("window size WIDTHxHEIGHT"),
                               QStringLiteral("size"), QStringLiteral("1024x700"));
    QCommandLineOption shotOpt(QStringLiteral("screenshot"),
                               QStringLiteral("with --quit-after: save the window as an image before closing"),
                               QStringLiteral("file"));
    parser.addOptions({moduleOpt, configOpt, quitOpt, sizeOpt, shotOpt});
    std::vector<QCommandLineOption> valueOpts;
    for (const TValue& v : values) {
        valueOpts.emplace_back(QString::fromLatin1(v.option), QString::fromLatin1(v.help), QStringLiteral("value"));
        parser.addOption(valueOpts.back());
    }
    parser.process(app);

    if (parser.isSet(configOpt)) {
        QSettings ini(parser.value(configOpt), QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("Sesion"));
        for (TValue& v : values)
            if (ini.contains(QString::fromLatin1(v.option))) v.value = ini.value(QString::fromLatin1(v.option)).toString();
    }
    for (std::size_t i = 0; i < valueOpts.size(); ++i)
        if (parser.isSet(valueOpts[i])) values[i].value = parser.value(valueOpts[i]);

    TModule module;
    QString error;
    const QString path = parser.value(moduleOpt);
    if (!module.Open(path, error)) {
        std::fprintf(stderr, "vestrel_host: cannot load %s: %s\n", qPrintable(path), qPrintable(error));
        return 2;
    }

    THostWindow window(module);
    window.setWindowTitle(QStringLiteral("Corvane"));
    auto* container = new TContainer;
    window.setCentralWidget(container);
    const QStringList wh = parser.value(sizeOpt).split(u'x');
    window.resize(wh.value(0).toInt() > 0 ? wh.value(0).toInt() : 1024, wh.value(1).toInt() > 0 ? wh.value(1).toInt() : 700);

    const intptr_t handle = module.LoadDllW(0, W(values[0].value), W(values[1].value), W(values[2].value),
                                            W(values[3].value), W(values[4].value), W(values[5].value),
                                            W(values[6].value), W(values[7].value));
    module.FLoaded = true;
    std::printf("LOADED %s\n", handle ? "window" : "no-window");

    QWidget* form = handle ? QWidget::find(WId(handle)) : nullptr;
    if (form) {
        // The embedded window fills the container, up to the largest size
        // the module gives it for each size it is told.
        auto* fill = new QVBoxLayout(container);
        fill->setContentsMargins(0, 0, 0, 0);
        form->setParent(container);
        fill->addWidget(form);
        form->show();
        std::printf("EMBEDDED %s\n", qPrintable(form->objectName().isEmpty() ? QStringLiteral("form") : form->objectName()));
    } else {
        auto* label = new QLabel(QStringLiteral("The module returned no window."), container);
        label->show();
    }
    container->OnResize = [&module](int h, int w) {
        if (module.FLoaded) {
            module.Tamano(h, w);
            std::printf("RESIZE %d %d\n", h, w);
            std::fflush(stdout);
        }
    };
    window.show();
    StartHostProbe(&window);
    module.Tamano(container->height(), container->width());
    std::fflush(stdout);

    if (parser.isSet(quitOpt)) {
        const QString shot = parser.value(shotOpt);
        QTimer::singleShot(parser.value(quitOpt).toInt(), &window, [&window, shot] {
            if (!shot.isEmpty()) window.grab().save(shot);
            window.close();
        });
    }

    const int rc = app.exec();
    // The module may end the loop itself (a refused session): unload before
    // our window, which holds the module's window, goes away.
    module.Unload();
    std::printf("UNLOADED\n");
    std::fflush(stdout);
    return rc;
}
