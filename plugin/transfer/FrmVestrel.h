#pragma once
// The module's main form: borderless, it fills the container the host puts
// it in. Its show handler runs at the end of construction (the form is
// visible from creation): it sets the program code and then runs the
// process-form ancestor's session start.
//
// On top of the process form it shows, in four tabs, the attachments of the
// current company: programs, one person found by identification number,
// staff requisitions with their candidates, and event types. A company
// change reads the company's service addresses, asks which document
// system is installed and shows the tabs and trees that system allows.
#include "forms/FormaProcesos.h"
#include "transfer/VestrelNodes.h"

#include <QIcon>
#include <QList>
#include <QVariantList>
#include <functional>
#include <memory>

class QEvent;
class QLineEdit;
class QMenu;
class QAction;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class SClientDataSet;
class TDataSet;
class TField;

namespace MTOMClientLibrary {
class TMTOMDBStoreNativeObject;
}
namespace HTTPRIOControllerLibrary {
class THTTPrioClientObject;
}

class TFrmVestrel : public TFrmFormaProcesos {
    Q_OBJECT
public:
    VESTREL_COMPONENT(TFrmVestrel)
    explicit TFrmVestrel(TComponent* owner = &Application);
    ~TFrmVestrel() override;

    // Answers of the installed-system question.
    enum : int { kDocuWare = 2, kOrfeo = 3, kSadda = 4, kEnterOnline = 5 };

    // ---- components -----------------------------------------------------------
    QTabWidget* PageControl1 = nullptr;
    QWidget* TbShtProgramas = nullptr;
    QWidget* TbShtIdentificacion = nullptr;
    QWidget* TbShtRequisiciones = nullptr;
    QWidget* TbShtTiposEventos = nullptr;
    QTreeWidget* VirtualStringTree = nullptr;
    QTreeWidget* TreeViewFuncionario = nullptr;
    QTreeWidget* TreeViewRequisicion = nullptr;
    QTreeWidget* TreeViewEventos = nullptr;
    QLineEdit* EdtIdentificacion = nullptr;
    QToolButton* SpdBttnBrowse = nullptr;
    QToolButton* SpdBttnLoadFile = nullptr;
    // Tree pictures by image index (0 to 3).
    QList<QIcon> ImageListArbol;

    // Popup menus of the trees and their items.
    QMenu* PppMnOpciones = nullptr;
    QAction* VistaPreviaFile = nullptr;
    QAction* EliminarAdjunto = nullptr;
    QAction* CargarenGestorDocumental = nullptr;
    QAction* LimpiarAdjuntosHuerfanos = nullptr;
    QMenu* PopupMenuEmpleados = nullptr;
    QAction* MenuItemVista = nullptr;
    QAction* MenuItemEliminar = nullptr;
    QAction* MenuItemCarga = nullptr;
    QAction* CargarTodosGestorDocumental = nullptr;
    QMenu* PopupMenuRequisicion = nullptr;
    QAction* CargarGestorDocumental = nullptr;
    QMenu* PopupMenuEventos = nullptr;
    QAction* CargarAnexosEventos = nullptr;
    QAction* CargarAnexoEventos = nullptr;

    // ---- state ------------------------------------------------------------------
    bool FBoProxy = false;
    QString FURLService;
    QString FURLHTTPRIO;
    bool FServiceOnline = false;
    int FHandler = 0;
    bool FBoInterface = false;
    std::unique_ptr<HTTPRIOControllerLibrary::THTTPrioClientObject> FHTTPRIODBStoreNativeObject;
    std::unique_ptr<MTOMClientLibrary::TMTOMDBStoreNativeObject> FMTOMDBStoreNativeObject;

    // ---- handlers -------------------------------------------------------------------
    void cmbEmpresaChange(TComponent* Sender) override;
    void VirtualStringTreeExpanding(QTreeWidgetItem* Node, bool& AllowExpansion);
    void VirtualStringTreeClick(TComponent* Sender);
    void TreeViewRequisicionExpanding(QTreeWidgetItem* Node, bool& AllowExpansion);
    void TreeViewEventosExpanding(QTreeWidgetItem* Node, bool& AllowExpansion);
    void SpdBttnBrowseClick(TComponent* Sender);

    // ---- services ---------------------------------------------------------------------
    void LoadMTOMServiceURL();
    void LoadHTTPRIOServiceURL();
    void CheckServiceOnline();
    void FGetInterfaceInstalledOnServer();
    void OpenProgramFilterByInterface();

    // ---- trees --------------------------------------------------------------------------
    void FillProgramsByPermmissions();
    void FillRequisicionesPersonal();
    void FillTiposEventosEnterOnline();
    void FillFilesByProgramToUpload(const TRecVestrel& pRec, TTreeNode* Node);
    void FillRequisicionesByGrupo(const TRecGnGrsel& pRec, TTreeNode* Node);
    void FillInscritosRequisicion(const TRecSlReqpe& pRec, TTreeNode* Node);
    void FillProgramasByEvento(const TRecNmTeent& pRec, TTreeNode* Node);
    TTreeNode* AddParentNode();
    TTreeNode* AddParentNodeGrupo();
    TTreeNode* AddParentNodeEvento();
    TTreeNode* AddFileNode(TTreeNode* Node);
    TTreeNode* AddFileNodeByEvento(TTreeNode* Node, double CodEmpl);
    TTreeNode* AddRequisicionNodeByGrupo(TTreeNode* Node);
    TTreeNode* AddInscritoRequisicionNode(TTreeNode* Node);

    // ---- person search --------------------------------------------------------------------
    void FillInfoFilesByEmployee();
    bool FBoExisteBiodata();
    bool FBoExisteReclutamiento();
    bool FBoFillNodesByEmployeeIndex(TTreeNode* vNodo);
    void FillNodesByEmployee(TTreeNode* vNodo);
    TTreeNode* AddEmployeeFileNode(TTreeNode* vNodo, TDataSet* pInfoData);
    // The node AddEmployeeFileNode adds, not yet added.
    TTreeNode* NewEmployeeFileNode(TTreeNode* vNodo, TDataSet* pInfoData);

    // ---- attachment actions (FrmVestrelAcciones.cpp) -------------------------------
    // Popup handlers get the menu, click handlers the menu item that sent them.
    void PppMnOpcionesPopup(QObject* Sender);
    void PopupMenuEventosPopup(QObject* Sender);
    void VistaPreviaFileClick(QObject* Sender);
    void EliminarAdjuntoClick(QObject* Sender);
    void LimpiarAdjuntosHuerfanosClick(QObject* Sender);
    void CargarenGestorDocumentalClick(QObject* Sender);
    void CargarTodosGestorDocumentalClick(QObject* Sender);
    void CargarGestorDocumentalClick(QObject* Sender);
    // Fetches the attachment's bytes and writes them to the file; false (with
    // a message) when there are none or the file cannot be written.
    bool InternalTaskDownload(const TKEYGnAdjun& pInfo, const QString& P_FILENAME);
    // Drops the attachment from the store; false (with the store's text) when refused.
    bool InternalTaskDelete(const TKEYGnAdjun& pInfo);
    void ExecuteFileInterfaceWithDocuWare(TTreeNode* Node);
    void ExecuteFileInterfaceWithOrfeo(TTreeNode* Node);
    void ExecuteFileInterfaceWithSadda(TTreeNode* Node);
    void ExecuteFileInterfaceWithEnterOnline(TTreeNode* Node);
    void ExecuteAllFilesInterfaceWithOrfeo(TTreeNode* Node);
    void ExecuteAllFilesInterfaceWithSadda(TTreeNode* Node);
    void ExecuteAllFilesInterfaceWithEnterOnline(TTreeNode* Node);
    void FillListFilesToInterface(const TRecSlReqpe& pRec);
    // The direct load of a document from disk into the installed system.
    void SpdBttnLoadFileClick(QObject* Sender);
    void LoadDirectFileOnDocuWare();
    void LoadDirectFileOnOrfeo();
    bool FBoGetStatusFileOnDetailTable(TTreeNode* vNodo);
    // The attachment array (bounds 0 to 9) handed to a transaction form.
    static QVariantList ArregloAdjunto(const TKEYGnAdjun& k, double owner, bool orfeo);
    // The preview file for a stored attachment name: its last component in
    // the session's private preview folder; "" for a name that has none.
    static QString RutaVistaPrevia(const QString& nombre);
    // Binds the popup menus and their items to the handlers above.
    void ConectarAcciones();

    // The tab page is shown in PageControl1.
    bool TabVisible(QWidget* page) const;
    // The file part of a stored attachment name: after the last "\" or ":".
    static QString FilePart(const QString& name);

protected:
    // The show handler: program code "KVestrel", then the session start.
    virtual void FormCreate(TComponent* Sender);
    // Call site of the process-form ancestor's show handler (the session start).
    virtual void FormaProcesosFormCreate();

    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The fields of a person-attachment row, looked up once per opening.
    struct TCamposAdjunto {
        TDataSet* ds = nullptr;
        TField *RadTabl = nullptr, *RadCont = nullptr, *AdjCont = nullptr, *TipDocu = nullptr, *AdjNomb = nullptr,
               *AdjGuid = nullptr, *ProCodi = nullptr, *NomProg = nullptr, *CodEmpr = nullptr;
        void Leer(TDataSet* d);
    };
    TCamposAdjunto FCamposAdjunto;

    void FillParent();
    void CrearArbolesYMenus();
    void SetTabVisible(QWidget* page, bool visible);
    TTreeNode* NewNode(int imageIndex, TTreeNode::TData data, const QString& text);
    bool ExistePersona(const QString& tabla);
    // The progress window of a person search over `ds`, one row at a time.
    void RecorrerConProgreso(SClientDataSet* ds, const std::function<void()>& porFila);
    struct THijosDeCorrida;
};

// The main form of the loaded module; null before load and after unload.
extern TFrmVestrel* FrmVestrel;
