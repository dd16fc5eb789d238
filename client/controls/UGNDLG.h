#pragma once
// The query-by-example dialog. It lists the fields the button offers, one
// row each, where the user types a criterion per field (helped by an operator
// list, a date picker and an expression form), picks sort columns, and, when
// the button allows it, filters employees by contract data, personal data and
// employment status. On acceptance the grid becomes a condition text that
// begins with " where " or " and " and may end with " order by ". The user's
// saved queries of the calling form are listed beside the grid: saved, loaded,
// stepped through, renamed and deleted as ini files (*.kqb) in a folder named
// after the form's class.
#include "core/Forms.h"
#include "controls/KSDBQbeTexto.h"

#include <QString>
#include <QStringList>
#include <array>
#include <utility>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QToolButton;
class TKsCmbCodigo;
class TKsFecha;

class TKQBE : public TForm {
    Q_OBJECT
public:
    VESTREL_COMPONENT(TKQBE)
    explicit TKQBE(TComponent* owner = &Application);
    ~TKQBE() override;

    // "&General"
    QTabWidget* PageControl1 = nullptr;
    QWidget* TSGeneral = nullptr;
    QTableWidget* StringGrid1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    TKsCmbCodigo* KsCmbCodigo1 = nullptr;
    QToolButton* SpdBttnAceptar = nullptr;
    QToolButton* SpdBttnCancelar = nullptr;
    QToolButton* SpdBtnCriterio = nullptr;
    QToolButton* SpdBttnLimpiar = nullptr;
    QToolButton* SpBttnAyuda = nullptr;
    QListWidget* ListBoxO = nullptr;
    QGroupBox* RdGrpOrden = nullptr;
    QRadioButton* RdAsc = nullptr;
    QRadioButton* RdDesc = nullptr;
    QToolButton* SpbArriba = nullptr;
    QToolButton* SpdBttnBorrado = nullptr;
    QToolButton* SpbAbajo = nullptr;
    QListWidget* LstVwConsulta = nullptr;
    QToolButton* SpdBttnAnterior = nullptr;
    QToolButton* SpdBttnSiguiente = nullptr;
    QToolButton* SpdBttnBorraConsulta = nullptr;
    QToolButton* SpdBttnNueva = nullptr;
    QLabel* ImgCorvane = nullptr;
    QLabel* QBE = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* LblNada = nullptr;
    TKsFecha* KsFchQBE = nullptr;
    QMenu* PppMnExpresiones = nullptr;
    QMenu* FormatoFecha1 = nullptr;

    // "&Consultas", the filter page
    QWidget* TSConsulta = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QGroupBox* GBIndi = nullptr;
    QCheckBox* CBIndActiA = nullptr;
    QCheckBox* CBIndActiI = nullptr;
    QCheckBox* CBIndActiP = nullptr;
    QCheckBox* CBIndActiJ = nullptr;
    QCheckBox* CBIndActiB = nullptr;
    QTabWidget* PCFiltros = nullptr;
    QWidget* TSContratos = nullptr;
    QWidget* TbsEmpleado = nullptr;
    QCheckBox* CBAdicContr = nullptr;
    QCheckBox* CBAdicEmple = nullptr;
    QTableWidget* SGAdicContr = nullptr;
    QTableWidget* SGAdicEmple = nullptr;

    // Run state.
    QString FStFormatoFecha;   // dates picked are written with it
    QString FStFormatoSesion;  // the placeholder of an empty date row
    QString FNameOwner;        // class of the owner form: names the saved-query folder
    quint16 FConsultas = 0;    // saved queries listed
    bool FBoNmContr = false;
    bool FBoBiEmple = false;
    bool gBoPermiteFiltros = false;
    bool gBoFiltroAdicionalContr = false;
    bool gBoFiltroAdicionalEmple = false;
    QString gStValorIndicador;
    QString gStTabla;
    QStringList gStContrato = QStringList(20);  // gStCodCarg ... gStFecCont
    QStringList gStEmpleado = QStringList(8);   // gStNomEmpl ... gStEstCivi

    // The run: fills the dialog, shows it and appends the built criteria to
    // pStSQL. True when the user accepted. The filter values and flags go
    // back to the caller also after a cancel.
    bool FboGn_LlamarQBE(bool pBoBiEmple, bool pBoNmContr, bool pBoPermiteFiltro, const QString& pStTabla,
                         bool& pBoFiltroAdicionalContr, bool& pBoFiltroAdicionalEmple, QStringList& pFiltrosContrato,
                         QStringList& pFiltrosEmpleado, QString& pStValorIndicador, std::vector<TArCampos>& pArCampos,
                         short pSiCantCampos, short pSiClausWhere, QString& pStSQL, bool pBoRestringir,
                         bool pBoPregTodo, const QString& pStFormatoFecha);
    bool EjecutarQBE(std::vector<TArCampos>& nombres, short cantCampos, short clauswhere, QString& SQL);
    void AsignarSQL(std::vector<TArCampos>& nombres1, short clauswhere, QString& SQL, int CantCampos);
    QString FormatoFechaQBE() const { return FStFormatoFecha; }

    // Saved queries.
    QString CarpetaConsultas() const;
    QString ArchivoConsulta(const QString& nombre) const;
    void SetupConsultas();
    void GuardarExpresion(const QString& pStFileName);
    void GuardarOrdenamiento(const QString& pStFileName);
    void VisualizaConsulta(const QString& pStFileName);
    bool BorraConsulta(const QString& pStFileName);

    // Handlers.
    void FormShow();
    void FormKeyPress(QChar key);
    void StringGrid1DblClick(QTableWidget* grid);
    void Edit1Change();
    void KsCmbCodigo1Change();
    void PruebaToken1Click(int operador);
    void SetupFechaQBEClick(const QString& caption);
    void KsFchQBEClick();
    void SpdBtnCriterioClick();
    void RdGrpOrdenClick();
    void SpbArribaClick();
    void SpbAbajoClick();
    void SpdBttnBorradoClick();
    void SpdBttnAceptarClick();
    void SpdBttnCancelarClick();
    void SpdBttnLimpiarClick();
    void CBAdicContrClick();
    void CBAdicEmpleClick();
    void LstVwConsultaClick();
    void LstVwConsultaEdited(const QString& texto);
    void SpdBttnNuevaClick();
    void SpdBttnAnteriorClick(QToolButton* Sender);
    void SpdBttnBorraConsultaClick();

    // The criteria grid, rows from 1 (row i shows field record i-1).
    int Filas() const;
    QString Celda(int columna, int fila) const;
    void SetCelda(int columna, int fila, const QString& texto);
    int FilaSeleccionada() const;
    void SeleccionarFila(int fila);
    // Writes what an open editor of the grids or of a saved query's name
    // holds into its cell or item; `cerrar` also closes the editor.
    void ConfirmarEdicion(bool cerrar);
    // The image of a saved-query item (0 saved, 1 the one loaded).
    static int Imagen(const QListWidgetItem* item);

    // The operator table: the combo's texts and the codes inserted.
    static const QStringList& Operadores();
    static const QStringList& CodigosOperador();

    static const QString kTextoRestringido;   // "Query Restringido a Filtrar Siempre"
    static const QString kPreguntaTodos;      // "Consulta Todos los Registros ?"
    static const QString kNombreInvalido;     // our message for a refused rename

protected:
    void FormClose(TCloseAction& action) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The status boxes with their letters, in the order A, I, P, J, B.
    std::array<std::pair<QCheckBox*, QChar>, 5> CajasEstado() const;
    void LimpiarExpresiones();
    void LimpiarFiltros();
    void ActivarFiltro(QCheckBox* caja, QTableWidget* grid);
    void PonerImagen(QListWidgetItem* item, int imagen);
    QStringList ColumnasDeGrid() const;
    QTableWidget* GridActivo() const;
    QListWidgetItem* AgregarConsulta(const QString& nombre);
    bool FRenombrando = false;
    // The row being dragged by its fixed cell (visual index), and its grid.
    int FArrastre = -1;
    QTableWidget* FGridArrastre = nullptr;
};

// The dialog of the current run; null outside one.
extern TKQBE* KQBE;
// The run refuses an empty grid.
extern bool gBoRestringir;
// Ask before running without criteria.
extern bool gBoPregTodo;
