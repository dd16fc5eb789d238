#pragma once
// The about box: program title and file, client and server versions and
// dates, and this machine's memory and free disk space.
#include "core/Forms.h"

class QLabel;
class QPushButton;

// What the box shows of the machine.
struct TMachineFigures {
    quint64 totalMemoryBytes = 0;   // physical memory, uncapped
    int memoryLoad = 0;             // percent of it in use
    quint64 freeDiskBytes = 0;      // free space where the process works
};
// Read from the system each time (/proc/meminfo, the current folder's volume).
TMachineFigures ReadMachineFigures();
// "2,097,152 KB", "37 %", "12,345 MB libres", with the process-wide thousands separator.
QString MemoriaTotalTexto(quint64 bytes);
QString MemoriaUsadaTexto(int load);
QString LibreTexto(quint64 bytes);

class TFrmGnAcerc : public TForm {
    Q_OBJECT
public:
    VESTREL_COMPONENT(TFrmGnAcerc)
    explicit TFrmGnAcerc(TComponent* owner = &Application, QWidget* parent = nullptr);
    ~TFrmGnAcerc() override;

    void PGn_Acercade(const QString& pApplicationName, const QString& pFileName, const QString& pFechaCliente,
                      const QString& pVersionCliente, const QString& pFechaServidor, const QString& pVersionServidor);
    void FormShow(TComponent* Sender);
    void OKButtonClick(TComponent* Sender);

    QWidget* Panel1 = nullptr;
    QLabel* ProgramIcon = nullptr;
    QLabel* LblCaption = nullptr;
    QLabel* lblArchivo = nullptr;
    QLabel* LblFechaCliente = nullptr;
    QLabel* LblFechaServidor = nullptr;
    QLabel* nVersionCliente = nullptr;
    QLabel* nVersionServidor = nullptr;
    QLabel* LblMemoriaTotal = nullptr;
    QLabel* LblMemoriaUsada = nullptr;
    QLabel* lblLibre = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* LblCprght = nullptr;
    QPushButton* OkButton = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    QString FVersionCliente, FFechaCliente, FVersionServidor, FFechaServidor, FFileName, FApplicationName;
};
