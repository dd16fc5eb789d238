#pragma once
// The lookup dialog: one hidden instance, created at load after the main
// form, serves every list-of-values button of the module. It runs the
// button's lookup query on the application server through a scratch client
// dataset, shows the rows in a coloured grid with an incremental search and a
// query-by-example button, and on acceptance copies the chosen columns into
// the target dataset's fields and into the button's Valores.
#include "core/Forms.h"

#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;
class SClientDataSet;
class TCorvaneDBgrid;
class TDataSet;
class TDataSource;
class TDCOMConnection;
class TField;
class TKNavegador;
class TKPField;
class TKSDBQbe;
class TKsCmbCodigo;

class TCaptura : public TForm {
    Q_OBJECT
public:
    VESTREL_COMPONENT(TCaptura)
    explicit TCaptura(TComponent* owner = &Application);
    ~TCaptura() override;

    bool FBoAbrir = true;
    QStringList FValores;
    QStringList FVariables;
    QStringList FDestino;
    TDataSet* FDataSet = nullptr;

    QLabel* Label3 = nullptr;
    TKsCmbCodigo* CmbCampos = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* edtBusqueda = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* edtValor = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    TCorvaneDBgrid* DBGrid1 = nullptr;
    TKNavegador* KNavegador1 = nullptr;
    QWidget* Panel2 = nullptr;
    QPushButton* BitBtnAceptar = nullptr;
    QPushButton* BitBtn2 = nullptr;
    TKSDBQbe* KSDBQbe1 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QWidget* PnlAcerca = nullptr;
    QLabel* LblVersion = nullptr;
    QLabel* ImgCorvane = nullptr;
    TDataSource* Datos1 = nullptr;
    SClientDataSet* CdsTmp = nullptr;

    // The launcher's steps (FboLlamarCaptura below calls it).
    bool Llamar(TDCOMConnection* Servidor, TDataSet* DataSet, const QStringList& SQL, const QStringList& Variables,
                const QStringList& Destino, QStringList& Valores, const QStringList& Titulos, const QString& Titulo);

    void FormShow(TComponent* Sender);
    void CdsTmpAfterOpen(TDataSet* DataSet);
    void Datos1DataChange(TComponent* Sender, TField* Field);
    // The accept, line by line: false when a definition error stopped it
    // (the lines before it stay copied).
    bool BitBtnAceptarClick(TComponent* Sender);
    void DBGrid1DblClick(TComponent* Sender);
    void CmbCamposClick(TComponent* Sender);
    void edtBusquedaKeyPress(TComponent* Sender);
    void edtBusquedaChange(TComponent* Sender);
    void SpeedButton1Click(TComponent* Sender);

    // The caption of LblVersion for a date: "Versión 24.0 2024".
    static QString TextoVersion(const QDate& hoy);
    // The condition that opens the query empty: " AND 1=0" when a line of
    // the statement holds WHERE (any case), " WHERE 1=0" otherwise.
    static QString CondicionVacia(const QStringList& sql);

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool FCambiando = false;
};

// The lookup dialog of the loaded module; null before load and after unload.
extern TCaptura* Captura;
// The button of the current call (set by FboCapturaKPField, cleared after it).
extern TKPField* gKPFieldActivo;
// The caller's titles of the current call.
extern const QStringList* gTitulos;
// A row was accepted by double click.
extern bool gBoAceptado;
// The search text before the last key press or value copy.
extern QString gStBusquedaAnterior;

// Opens the dialog for a button: the whole list when its Tag is 0, the
// query-by-example dialog first otherwise. True when a row was accepted.
bool FboCapturaKPField(TKPField* pKPField);
// Opens the dialog with a lookup definition given piece by piece.
bool FboLlamarCaptura(TDCOMConnection* Servidor, TDataSet* DataSet, const QStringList& SQL,
                      const QStringList& Variables, const QStringList& Destino, QStringList& Valores,
                      const QStringList& Titulos, const QString& Titulo);
