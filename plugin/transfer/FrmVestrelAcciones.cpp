// The main form's actions on its tree nodes: preview, delete, orphan
// cleanup, the single and bulk sends to the installed document system and
// the requisition send, with the refresh of the trees that follows.
#include "transfer/FrmVestrel.h"
#include "core/Forms.h"

#include "core/Dialogs.h"
#include "dms/DocuWareData.h"
#include "transfer/DtmVestrel.h"
#include "core/FormatSettings.h"
#include "dms/FrmDocumento.h"
#include "system/Guids.h"
#include "services/HTTPRIOControllerLibrary.h"
#include "services/IntegrationClientLibrary.h"
#include "services/MTOMClientLibrary.h"
#include "forms/Session.h"
#include "transfer/VestrelTransacciones.h"
#include "data/SClientDataSet.h"
#include "data/SDCOMConnection.h"
#include "dialogs/FrmInfoP50.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QToolButton>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTreeWidget>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// Turns clicks on the form's menus and load button into preview, delete, cleanup and send
// operations on the attachment behind the current tree node. A send first checks the service, then
// asks the server which document system is installed, and that number picks the branch. DocuWare
// sends go straight from here through the store and integration clients, while the other systems
// get an ITransaccionDMS that is filled with attachment rows and shown modally. Node data, mainly
// TKEYGnAdjun, carries the keys from the trees to these calls. DtmDocuWareData, FrmDocumento and
// FHTTPRIODBStoreNativeObject are shared references that are valid just for the length of one
// action.
const QString kInterfaceNoImplementada = QStringLiteral("Interface Documental(SGD) No Implementada..");

// Used by both DocuWare paths when the call ends without a known outcome. The text asks for a
// check first because sending again could file the same attachment twice.
QString TextoResultadoIncierto(const QString& archivo) {
    return QStringLiteral("No se recibió respuesta del Gestor Documental al enviar el adjunto ") + archivo +
           QStringLiteral(". Es posible que haya quedado archivado: verifíquelo en el Gestor Documental antes de enviarlo de nuevo.");
}

// Covers the opposite half of a failed send: the remote side accepted the file, but the local
// write-back did not succeed, so the tables still show it as unsent.
QString TextoArchivadoSinRegistro(const QString& archivo) {
    return QStringLiteral("El adjunto ") + archivo +
           QStringLiteral(" quedó archivado en el Gestor Documental, pero no fue posible registrarlo como enviado: "
                          "no lo envíe de nuevo sin verificarlo en el Gestor Documental.");
}

// Returns a reference so that a caller can install a factory by assignment. While one is set,
// CrearTransaccion asks it first and does not consult the registered makers.
TCrearTransaccion& FabricaTransacciones() {
    static TCrearTransaccion f;
    return f;
}

namespace {
// The map is built on first use, so a registration made from another source file's static
// initialiser works whatever the initialisation order is.
std::map<TFormaTransaccion, TCrearForma>& Makers() {
    static std::map<TFormaTransaccion, TCrearForma> m;
    return m;
}
}  // namespace

// Registering the same form twice keeps the later maker.
void RegistrarTransaccion(TFormaTransaccion forma, TCrearForma crear) { Makers()[forma] = std::move(crear); }

// Gives an empty function when nothing is registered. It uses find rather than the index operator,
// so a lookup does not add an empty entry to the map.
TCrearForma MakerTransaccion(TFormaTransaccion forma) {
    auto it = Makers().find(forma);
    return it == Makers().end() ? TCrearForma() : it->second;
}

namespace {

const QString kPrefijoError = QStringLiteral("Problemas Interface Gestor Documental: ");
const QString kSinAsociacion =
    QStringLiteral("No existe asociación de Usuario Lumora/DocuWare. No tiene permisos de Integración!!");
const QString kSinTipos =
    QStringLiteral("No existen Tipos Documentales asociados para Usuario Lumora/DocuWare. No tiene permisos de Integración!!");
const QString kExito = QStringLiteral("Integración con Interface Satisfactoria. Verifique Log para Información!!!");
const QString kVerificandoAdjuntos = QStringLiteral("Verificando archivos adjuntos en Sistema.....");
const QString kSinContenido = QStringLiteral("No fue posible obtener el contenido del adjunto: ");
const QString kNombreInvalido = QStringLiteral("Nombre de adjunto no válido para la vista previa: ");
const QString kSinEscritura = QStringLiteral("No fue posible escribir la copia temporal del adjunto: ");
const QString kSinPrograma = QStringLiteral("No hay un programa que pueda abrir el adjunto: ");
const QString kSinEliminar = QStringLiteral("Problemas eliminando el adjunto del almacenamiento: ");
const QString kLimpiezaDetenida =
    QStringLiteral("La limpieza de adjuntos se detuvo: no fue posible eliminar el grupo de adjuntos ");
const QString kSinPropietario =
    QStringLiteral("No fue posible identificar la persona propietaria del adjunto. No se envía al Gestor Documental: ");

// The store calls here are followed by this reset before a message is shown, so the user does not
// meet a dialog with a busy cursor.
void CursorPorDefecto() {
    Screen.SetCursor(0);
}

// The store client of one call, with the detail key of an attachment.
std::unique_ptr<MTOMClientLibrary::TMTOMDBStoreNativeObject> ClienteAlmacen(const QString& url, const TKEYGnAdjun& k) {
    auto c = std::make_unique<MTOMClientLibrary::TMTOMDBStoreNativeObject>();
    c->URL = url;
    c->INFO().EMPRESA = k.CodEmpr;
    c->INFO().KEY = k.RadCont;
    // RadCont names a group of attachments and AdjCont one attachment within it. A call on a
    // single file needs both, together with the company.
    c->INFO().CURRENT = k.AdjCont;
    return c;
}

// The DocuWare data module of one action, in its global reference, over the
// form's connection and opened for the current company.
std::unique_ptr<TDtmDocuWareData> ModuloDocuWare(TFrmVestrel* owner, TDCOMConnection* conexion) {
    auto modulo = std::make_unique<TDtmDocuWareData>(owner);
    // The global does not own the module. The caller has to hold the returned pointer until the
    // send is over, because the document type is read through this global after the form closes.
    DtmDocuWareData = modulo.get();
    modulo->SetRemoteServer(conexion);
    modulo->OpenDataForIntegration(Application.Tag);
    return modulo;
}

// Whether the session user has a DocuWare association with document types;
// when not, the user is told which is missing.
bool PermisosDocuWare(TDtmDocuWareData& modulo) {
    // Zero means that the association was found; any other result stops here.
    if (modulo.OpenDataPermissionsByUser(Application.Tag, gStUsuario) != 0) {
        MessageDlg(kSinAsociacion, TMsgDlgType::mtInformation, mbOK);
        return false;
    }
    // The types are opened after the user's permissions, and an empty set is refused because a
    // send needs the RMT_TIPO of one of its rows.
    modulo.OpenDataTypesByUser();
    if (modulo.SClntDtStGnTidtl->IsEmpty()) {
        MessageDlg(kSinTipos, TMsgDlgType::mtInformation, mbOK);
        return false;
    }
    return true;
}

// Runs an action step and turns what it raises into the dispatcher's error.
template <class F>
void ConPrefijo(F&& f) {
    // The order of the handlers matters: EAbort comes first so that a deliberate cancel passes
    // through unchanged instead of becoming a visible error. As an example, a missing transaction
    // form surfaces as "Problemas Interface Gestor Documental: Interface Documental(SGD) No
    // Implementada..".
    try {
        f();
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& e) {
        throw Exception(kPrefijoError + e.Message());
    } catch (const std::exception& e) {
        throw Exception(kPrefijoError + QString::fromUtf8(e.what()));
    }
}

// Never returns null, so callers use the result without a check. If an installed factory yields
// nothing, the registered maker is not tried as a fallback and the exception is raised.
std::unique_ptr<ITransaccionDMS> CrearTransaccion(TFormaTransaccion tipo, TFrmVestrel* owner) {
    std::unique_ptr<ITransaccionDMS> t;
    if (const TCrearTransaccion& f = FabricaTransacciones()) t = f(tipo, owner);
    else if (TCrearForma crear = MakerTransaccion(tipo)) t = crear(owner);
    if (!t) throw Exception(kInterfaceNoImplementada);
    return t;
}

int Entero(TDataSet* ds, const QString& campo) {
    return ds->FieldByName(campo)->AsInteger();
}
double Flotante(TDataSet* ds, const QString& campo) {
    return ds->FieldByName(campo)->AsFloat();
}
QString Texto(TDataSet* ds, const QString& campo) {
    return ds->FieldByName(campo)->AsString();
}

// The session's private folder for preview copies, opened by descriptor:
// no symbolic link is followed, and it must be a folder of ours with mode
// 0700. The descriptor of a usable folder, or -1; a folder that is gone or
// fails the checks is never touched again: a new one is made in its place.
int AbrirCarpeta(const QByteArray& ruta) {
    const int fd = ::open(ruta.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    // The checks run on the open descriptor and not on the path, so the folder examined is the
    // same one that is used afterwards, even if the path is replaced in between.
    struct stat st {};
    // The mask 07777 includes the setuid, setgid and sticky bits, so a folder with mode 1700 is
    // refused just like one with 0755.
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 07777) != 0700) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Remembers the folder for the life of the process. It is kept in the file system's encoding,
// ready for the system calls.
QByteArray& RutaCarpetaPrivada() {
    static QByteArray ruta;
    return ruta;
}

// The private folder's path, made (again) when needed; empty when none can be made.
QString CarpetaPrivada() {
    QByteArray& ruta = RutaCarpetaPrivada();
    if (!ruta.isEmpty()) {
        // The descriptor serves just to test the remembered folder and is closed at once.
        // EscribirExclusivo opens the folder again and repeats the checks before it writes.
        const int fd = AbrirCarpeta(ruta);
        if (fd >= 0) {
            ::close(fd);
            return QFile::decodeName(ruta);
        }
    }
    // mkdtemp replaces the six X characters in place and creates the folder with mode 0700, which
    // is what AbrirCarpeta demands later. This is why the template must be a modifiable buffer.
    QByteArray plantilla = QFile::encodeName(QDir::tempPath() + QStringLiteral("/vestrel-vista-XXXXXX"));
    if (!::mkdtemp(plantilla.data())) return {};
    // Stored after success, so a failed attempt does not leave an unusable template as the
    // remembered path.
    ruta = plantilla;
    return QFile::decodeName(ruta);
}

// Writes the bytes to a new file of the private folder, created relative to
// the folder's descriptor: an old copy of the same name is removed first,
// the file is created exclusively and no symbolic link is followed.
bool EscribirExclusivo(const QString& ruta, const QByteArray& bytes) {
    // The path is split so that the folder is checked once through its descriptor, and the file is
    // then removed and created by bare name relative to it.
    const QFileInfo info(ruta);
    const int dir = AbrirCarpeta(QFile::encodeName(info.path()));
    if (dir < 0) return false;
    const QByteArray nombre = QFile::encodeName(info.fileName());
    int fd = -1;
    // A missing old copy is the normal case and counts as success. Another failure, such as a
    // folder with that name, leaves fd at -1 and the write is refused. O_EXCL then makes the
    // creation fail if something reappears under the name.
    if (::unlinkat(dir, nombre.constData(), 0) == 0 || errno == ENOENT)
        fd = ::openat(dir, nombre.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    ::close(dir);
    if (fd < 0) return false;
    qsizetype escrito = 0;
    // write may accept fewer bytes than asked. With 10 bytes and a first result of 4, the next
    // round starts at offset 4 and asks for the remaining 6.
    while (escrito < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + escrito, size_t(bytes.size() - escrito));
        // A signal that interrupts the call before anything was written is not an error, so the
        // same piece is tried again.
        if (n < 0 && errno == EINTR) continue;
        // Zero is treated as a failure as well, otherwise the loop could spin without progress.
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        escrito += n;
    }
    // Some file systems report a delayed write error at close, so its result decides whether the
    // copy is complete.
    return ::close(fd) == 0;
}

}  // namespace

// ------------------------------------------------------------------ wiring

void TFrmVestrel::ConectarAcciones() {
    // The items are enabled or disabled just before each menu appears. The tree menu and the
    // employee menu share one handler, which tells them apart by the menu passed as Sender.
    connect(PppMnOpciones, &QMenu::aboutToShow, this, Guarded([this] { PppMnOpcionesPopup(PppMnOpciones); }));
    connect(PopupMenuEmpleados, &QMenu::aboutToShow, this, Guarded([this] { PppMnOpcionesPopup(PopupMenuEmpleados); }));
    connect(PopupMenuEventos, &QMenu::aboutToShow, this, Guarded([this] { PopupMenuEventosPopup(PopupMenuEventos); }));
    // Several items share a handler, so each click passes its own item as Sender, and the handler
    // uses it to choose the tree it works on. A new item for another tree therefore needs both a
    // row here and a test in its handler.
    const std::pair<QAction*, void (TFrmVestrel::*)(QObject*)> items[] = {
        {VistaPreviaFile, &TFrmVestrel::VistaPreviaFileClick},
        {EliminarAdjunto, &TFrmVestrel::EliminarAdjuntoClick},
        {CargarenGestorDocumental, &TFrmVestrel::CargarenGestorDocumentalClick},
        {LimpiarAdjuntosHuerfanos, &TFrmVestrel::LimpiarAdjuntosHuerfanosClick},
        {MenuItemVista, &TFrmVestrel::VistaPreviaFileClick},
        {MenuItemEliminar, &TFrmVestrel::EliminarAdjuntoClick},
        {MenuItemCarga, &TFrmVestrel::CargarenGestorDocumentalClick},
        {CargarTodosGestorDocumental, &TFrmVestrel::CargarTodosGestorDocumentalClick},
        {CargarGestorDocumental, &TFrmVestrel::CargarGestorDocumentalClick},
        {CargarAnexosEventos, &TFrmVestrel::CargarTodosGestorDocumentalClick},
        {CargarAnexoEventos, &TFrmVestrel::CargarenGestorDocumentalClick},
    };
    for (const auto& [item, handler] : items) {
        if (!item) continue;
        // The init-captures copy the structured bindings by value. The lambda runs long after the
        // loop has ended, so it must not refer to loop variables.
        connect(item, &QAction::triggered, this, Guarded([this, item = item, handler = handler] { (this->*handler)(item); }));
    }
    connect(SpdBttnLoadFile, &QToolButton::clicked, this, Guarded([this] { SpdBttnLoadFileClick(SpdBttnLoadFile); }));
}

// ------------------------------------------------------------------ popups

void TFrmVestrel::PppMnOpcionesPopup(QObject* Sender) {
    QAction* todos[] = {VistaPreviaFile,  EliminarAdjunto,  CargarenGestorDocumental, LimpiarAdjuntosHuerfanos,
                        MenuItemVista,    MenuItemEliminar, MenuItemCarga,            CargarTodosGestorDocumental};
    // Both menus start fully enabled, which clears what an earlier opening switched off. The code
    // below just takes items away.
    for (QAction* a : todos) a->setEnabled(true);
    const bool persona = Sender == PopupMenuEmpleados;
    QTreeWidget* arbol = persona ? TreeViewFuncionario : VirtualStringTree;
    TTreeNode* n = AsNode(arbol->currentItem());
    // With nothing selected there is no target, so the items of both menus go off.
    if (!n) {
        for (QAction* a : todos) a->setEnabled(false);
        return;
    }
    QAction* programas[] = {VistaPreviaFile, EliminarAdjunto, CargarenGestorDocumental};
    QAction* personas[] = {MenuItemVista, MenuItemEliminar, MenuItemCarga};
    // Switches the three single-file items of the menu being opened and leaves those of the other
    // menu alone.
    auto sencillos = [&](bool v) {
        for (QAction* a : persona ? personas : programas) a->setEnabled(v);
    };
    // Preview, delete and single send need a leaf that is still enabled. A node disabled after a
    // successful DocuWare send therefore loses all three.
    if (n->HasChildren() || !n->Enabled()) sencillos(false);
    // A leaf has nothing to process in bulk. For an enabled attachment in the employee tree this
    // leaves the three single items on and CargarTodosGestorDocumental off.
    if (!n->HasChildren()) {
        if (persona) {
            // Image index 1 in the employee tree marks a person, so a person without children must
            // not offer actions meant for an attachment.
            if (n->ImageIndex() == 1) sencillos(false);
            CargarTodosGestorDocumental->setEnabled(false);
        } else {
            LimpiarAdjuntosHuerfanos->setEnabled(false);
        }
    }
}

void TFrmVestrel::PopupMenuEventosPopup(QObject* Sender) {
    (void)Sender;
    CargarAnexosEventos->setEnabled(true);
    CargarAnexoEventos->setEnabled(true);
    TTreeNode* n = AsNode(TreeViewEventos->currentItem());
    // Both items stay enabled without a selection, which has no effect because their click
    // handlers return when there is no current node.
    if (!n) return;
    // Exactly one of the two items is switched off: an enabled leaf allows the single send,
    // anything else the bulk send.
    if (n->Enabled() && !n->HasChildren())
        CargarAnexosEventos->setEnabled(false);
    else
        CargarAnexoEventos->setEnabled(false);
}

// ------------------------------------------------------------------ preview and delete

QString TFrmVestrel::RutaVistaPrevia(const QString& nombre) {
    // Keeps what follows the last slash, backslash or colon, so a stored name cannot lead out of
    // the private folder. In "C:\docs\acta.pdf" the last separator is at 7 and the result is
    // "acta.pdf". Without a separator all three searches give -1 and the whole name is kept.
    const qsizetype corte = std::max({nombre.lastIndexOf(QLatin1Char('/')), nombre.lastIndexOf(QLatin1Char('\\')),
                                      nombre.lastIndexOf(QLatin1Char(':'))});
    const QString archivo = nombre.mid(corte + 1);
    // A name that ends in a separator leaves nothing, and the two dot names stand for folders. The
    // empty result tells the caller that there is no path to write to.
    if (archivo.isEmpty() || archivo == QLatin1String(".") || archivo == QLatin1String("..")) return {};
    // NUL and the other control characters have no place in a file name.
    for (QChar c : archivo)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return {};
    // The folder is made after the name has passed, so a refused name creates nothing on disk.
    const QString carpeta = CarpetaPrivada();
    if (carpeta.isEmpty()) return {};
    return carpeta + QLatin1Char('/') + archivo;
}

// Fetches the attachment and writes it to the given path, reporting its own failures. A caller
// that gets false just stops and shows no second message.
bool TFrmVestrel::InternalTaskDownload(const TKEYGnAdjun& pInfo, const QString& P_FILENAME) {
    auto cliente = ClienteAlmacen(FURLService, pInfo);
    const TByteDynArray bytes = cliente->GetFileFromNativeStorage();
    // An empty attachment counts as not obtained even when the fetch itself succeeded, so no empty
    // file is opened for the user.
    const bool obtenido = cliente->FetchSucceeded() && !bytes.isEmpty();
    // The client is released before the message boxes, so it is not held while a dialog waits for
    // the user.
    cliente.reset();
    CursorPorDefecto();
    if (!obtenido) {
        MessageDlg(kSinContenido + pInfo.AdjNomb, TMsgDlgType::mtInformation, mbOK);
        return false;
    }
    if (!EscribirExclusivo(P_FILENAME, bytes)) {
        MessageDlg(kSinEscritura + pInfo.AdjNomb, TMsgDlgType::mtError, mbOK);
        return false;
    }
    return true;
}

bool TFrmVestrel::InternalTaskDelete(const TKEYGnAdjun& pInfo) {
    auto cliente = ClienteAlmacen(FURLService, pInfo);
    const auto salida = cliente->DropFileOnNativeStorage();
    cliente.reset();
    CursorPorDefecto();
    // Both a missing answer and a non-zero code are failures. Without an answer there is no
    // description, and the message then ends after its fixed text.
    if (!salida || salida->CODIGO_SALIDA() != 0) {
        MessageDlg(kSinEliminar + (salida ? salida->DESCRIPCION_SALIDA() : QString()), TMsgDlgType::mtError, mbOK);
        return false;
    }
    return true;
}

void TFrmVestrel::VistaPreviaFileClick(QObject* Sender) {
    CheckServiceOnline();
    if (!FServiceOnline) return;
    // MenuItemVista belongs to the employee tree; another sender means the program tree.
    QTreeWidget* arbol = Sender == MenuItemVista ? TreeViewFuncionario : VirtualStringTree;
    TTreeNode* n = AsNode(arbol->currentItem());
    // Image index 2 marks an attachment node in these trees. The data pointer is still tested
    // because the image alone does not prove that the node has a key.
    if (!n || n->ImageIndex() != 2) return;
    const TKEYGnAdjun* k = n->Data<TKEYGnAdjun>();
    if (!k) return;
    const QString ruta = RutaVistaPrevia(k->AdjNomb);
    if (ruta.isEmpty()) {
        MessageDlg(kNombreInvalido + k->AdjNomb, TMsgDlgType::mtInformation, mbOK);
        return;
    }
    if (!InternalTaskDownload(*k, ruta)) return;
    if (!ShellOpen(ruta)) MessageDlg(kSinPrograma + k->AdjNomb, TMsgDlgType::mtInformation, mbOK);
}

void TFrmVestrel::EliminarAdjuntoClick(QObject* Sender) {
    CheckServiceOnline();
    if (!FServiceOnline) return;
    QTreeWidget* arbol = Sender == MenuItemEliminar ? TreeViewFuncionario : VirtualStringTree;
    TTreeNode* n = AsNode(arbol->currentItem());
    if (!n || n->ImageIndex() != 2) return;
    const TKEYGnAdjun* k = n->Data<TKEYGnAdjun>();
    if (!k || !InternalTaskDelete(*k)) return;
    if (TTreeNode* padre = n->Parent()) {
        padre->DeleteChildren();
        // Closed with its arrow, so that opening it again reads what is left.
        padre->setExpanded(false);
        padre->SetHasChildrenFlag(true);
    }
}

// ------------------------------------------------------------------ orphan cleanup

void TFrmVestrel::LimpiarAdjuntosHuerfanosClick(QObject* Sender) {
    (void)Sender;
    // Just users of type "D" may run the cleanup; for others the click does nothing.
    if (gStTipoUsuario != QLatin1String("D")) return;
    TTreeNode* programa = AsNode(VirtualStringTree->currentItem());
    if (!programa || !programa->HasChildren()) return;
    const TRecVestrel* rec = programa->Data<TRecVestrel>();
    if (!rec) return;
    // A copy, because the refill at the end needs the record after the node has been emptied.
    const TRecVestrel registro = *rec;

    TProgresoDeCorrida progreso(this);
    progreso->Inicializar(programa->childCount(), true);
    progreso->MensajeDelProceso(kVerificandoAdjuntos);
    QString detenido;
    for (int i = 0; i < programa->childCount(); ++i) {
        TTreeNode* hijo = programa->Child(i);
        TKEYGnAdjun* k = hijo->Data<TKEYGnAdjun>();
        if (!k) continue;
        // A group is deleted only when its owner is known to be missing;
        // an owner that could not be determined keeps it.
        const TOwnerLookup duenio = DtmVestrel->IdentifyOwner(k->CodEmpr, k->RadCont);
        // Shows the owner's number in front of the name while the run advances. The label is
        // temporary, since the children are rebuilt afterwards.
        hijo->SetText(QLatin1Char('(') + FloatToStr(duenio.CodEmpl) + QLatin1Char(')') + k->AdjNomb);
        progreso->EmpleadoActual(duenio.CodEmpl, k->AdjNomb);
        // The short circuit keeps the delete from being called unless the lookup answered
        // NotFound. The run stops at the first group that cannot be deleted, and its identity is
        // saved for the message shown after the progress window is done.
        if (duenio.Status == TOwnerStatus::NotFound && !DtmVestrel->DeleteFilesOnDataBaseByKey(k->CodEmpr, k->RadCont)) {
            detenido = QString::number(k->RadCont) + QStringLiteral(" (") + k->AdjNomb + QLatin1Char(')');
            break;
        }
        progreso->EmpleadoActualTerminado();
    }
    progreso->Finalizar();
    if (!detenido.isEmpty()) MessageDlg(kLimpiezaDetenida + detenido, TMsgDlgType::mtError, mbOK);
    // The rebuild also happens after a stopped run, because earlier groups may already have been
    // deleted.
    programa->DeleteChildren();
    FillFilesByProgramToUpload(registro, programa);
}

// ------------------------------------------------------------------ single send

bool TFrmVestrel::FBoGetStatusFileOnDetailTable(TTreeNode* vNodo) {
    // A node without a key reports true, which leaves it enabled when the result is passed to
    // SetEnabled.
    const TKEYGnAdjun* k = vNodo ? vNodo->Data<TKEYGnAdjun>() : nullptr;
    if (!k) return true;
    return DtmVestrel->GetStatusFileOnDetailTable(k->CodEmpr, k->RadCont, k->AdjCont);
}

// Builds the row that the transaction forms receive, always with ten positions in this order:
// origin table, company, group, attachment, name, GUID, user, owner, document type and an empty
// one. Orfeo rows leave positions 0 and 8 without a value but keep their places, so the indexes
// mean the same for every system. Changing the order affects all the sends.
QVariantList TFrmVestrel::ArregloAdjunto(const TKEYGnAdjun& k, double owner, bool orfeo) {
    QVariantList a;
    a.reserve(10);
    a << (orfeo ? QString() : k.RadTabl) << QVariant(qint32(k.CodEmpr)) << QVariant(qint32(k.RadCont))
      << QVariant(qint32(k.AdjCont)) << k.AdjNomb << k.AdjGUID << gStUsuario << QVariant(double(owner));
    if (orfeo)
        a << QVariant();
    else
        a << QVariant(qint32(k.TipDocu));
    a << QVariant();
    return a;
}

void TFrmVestrel::CargarenGestorDocumentalClick(QObject* Sender) {
    CheckServiceOnline();
    if (!FServiceOnline) return;
    // Releases the server client on every way out, including the early returns and exceptions
    // inside the lambda.
    struct LiberarFachada {
        TFrmVestrel* f;
        ~LiberarFachada() { f->FHTTPRIODBStoreNativeObject.reset(); }
    } liberar{this};
    ConPrefijo([&] {
        FHTTPRIODBStoreNativeObject = std::make_unique<HTTPRIOControllerLibrary::THTTPrioClientObject>();
        FHTTPRIODBStoreNativeObject->UsaProxy = FBoProxy;
        FHTTPRIODBStoreNativeObject->URLHTTPRIO = FURLHTTPRIO;
        const int respuesta = FHTTPRIODBStoreNativeObject->GetInterfaceInstalledOnServer();

        // The program tree is the default, and two senders redirect the action to the employee or
        // the event tree.
        QTreeWidget* arbol = VirtualStringTree;
        if (Sender == MenuItemCarga) arbol = TreeViewFuncionario;
        if (Sender == CargarAnexoEventos) arbol = TreeViewEventos;
        TTreeNode* n = AsNode(arbol->currentItem());
        if (!n || n->ImageIndex() != 2 || !n->Data<TKEYGnAdjun>()) return;

        // Employee nodes are refilled as a whole, so n must not be used after that. A program node
        // just has its enabled state read again from the detail table, and the event tree is left
        // as it is.
        const auto refrescar = [&] {
            if (arbol == TreeViewFuncionario)
                FillInfoFilesByEmployee();
            else if (arbol == VirtualStringTree)
                n->SetEnabled(FBoGetStatusFileOnDetailTable(n));
        };
        switch (respuesta) {
        case kDocuWare: {
            // The module lives until the end of this case, which spans the whole send. There is no
            // refresh here because the DocuWare send disables the node itself when it succeeds.
            const auto modulo = ModuloDocuWare(this, DCOMCnction);
            if (PermisosDocuWare(*modulo)) ExecuteFileInterfaceWithDocuWare(n);
            break;
        }
        case kOrfeo:
            ExecuteFileInterfaceWithOrfeo(n);
            refrescar();
            break;
        case kSadda:
            ExecuteFileInterfaceWithSadda(n);
            refrescar();
            break;
        case kEnterOnline:
            ExecuteFileInterfaceWithEnterOnline(n);
            refrescar();
            break;
        default:
            break;
        }
    });
}

void TFrmVestrel::ExecuteFileInterfaceWithDocuWare(TTreeNode* Node) {
    CheckServiceOnline();
    if (!FServiceOnline) return;
    TKEYGnAdjun* k = Node ? Node->Data<TKEYGnAdjun>() : nullptr;
    if (!k) return;

    // The content is fetched before the form opens, so the user does not fill it in for a file
    // that cannot be sent.
    auto cliente = ClienteAlmacen(FURLService, *k);
    const TByteDynArray bytes = cliente->GetFileFromNativeStorage();
    const bool obtenido = cliente->FetchSucceeded() && !bytes.isEmpty();
    // Copied now because the client that holds the message is released on the next line.
    const QString motivo = cliente->FetchMessage();
    cliente.reset();
    CursorPorDefecto();
    if (!obtenido) {
        MessageDlg(kSinContenido + k->AdjNomb + (motivo.isEmpty() ? QString() : QStringLiteral(" (") + motivo + QLatin1Char(')')),
                   TMsgDlgType::mtInformation, mbOK);
        return;
    }

    // The form outlives ShowModal and is freed when the method returns. The global is a plain
    // reference to it and must not be followed after that.
    auto* forma = new TFrmDocumento(this);
    FrmDocumento = forma;
    std::unique_ptr<TFrmDocumento> liberarForma(forma);
    if (forma->ShowModal() != mrOk) return;

    const TOwnerLookup duenio = DtmVestrel->IdentifyOwner(k->CodEmpr, k->RadCont);
    // A found owner with number 0 is refused too, since that number is sent as the document's key.
    if (duenio.Status != TOwnerStatus::Found || duenio.CodEmpl == 0) {
        MessageDlg(kSinPropietario + k->AdjNomb, TMsgDlgType::mtInformation, mbOK);
        return;
    }
    // A GUID made here stays local until the write-back has stored it.
    const bool guidNuevo = k->AdjGUID.isEmpty();
    const QString guid = guidNuevo ? CreateGuidString() : k->AdjGUID;

    MTOMClientLibrary::THTTPrioDocuWareClientObject docuware;
    docuware.KEY().Empresa = k->CodEmpr;
    docuware.KEY().Documento = duenio.CodEmpl;
    docuware.KEY().Usuario = gStUsuario;
    docuware.KEY().GUID = guid;
    docuware.KEY().Nombre = k->AdjNomb;
    docuware.KEY().Flujo = 0;
    // Read after the form was accepted, so it takes the type from the row that is current at that
    // moment.
    docuware.KEY().Tipo = DtmDocuWareData->SClntDtStGnTidtl->FieldByName(QStringLiteral("RMT_TIPO"))->AsInteger();
    const auto salida = docuware.LoadInIntegrationServer(bytes, FURLHTTPRIO);
    // A missing answer has no text of its own, so the user sees just the prefix that ConPrefijo
    // adds.
    if (!salida) throw Exception(QString());
    // Tested before the result code: with an unknown outcome the code must not be read as either a
    // success or a failure.
    if (salida->OutcomeUnknown()) {
        // The attachment stays unmarked: nobody knows whether it was filed.
        MessageDlg(TextoResultadoIncierto(k->AdjNomb), TMsgDlgType::mtWarning, mbOK);
        return;
    }
    if (salida->CODIGO_SALIDA() != 0) throw Exception(salida->DESCRIPCION_SALIDA());

    // The two write-backs differ: a GUID made here is stored along with the status, while an
    // existing one goes through the call for attachments that already have it.
    const bool registrado = guidNuevo ? DtmVestrel->UpdateStatusIdOnDetailTable(k->CodEmpr, k->RadCont, k->AdjCont, guid)
                                      : DtmVestrel->UpdateStatusGuidOnDetailTable(k->CodEmpr, k->RadCont, k->AdjCont, guid);
    if (!registrado) {
        MessageDlg(TextoArchivadoSinRegistro(k->AdjNomb), TMsgDlgType::mtWarning, mbOK);
        return;
    }
    // The node takes the GUID after it is stored. After a failed write-back the key stays empty,
    // so a later send would create another GUID.
    k->AdjGUID = guid;
    MessageDlg(kExito, TMsgDlgType::mtConfirmation, mbOK);
    Node->SetEnabled(false);
    if (TTreeNode* padre = Node->Parent()) padre->SetHasChildrenFlag(true);
}

namespace {

// Sets the values that the sends have in common. It also resets FAdjuntar and sets the session's
// company, so a caller that needs other values has to assign them after this call.
void LlenarCampos(ITransaccionDMS& t, const TFrmVestrel& f) {
    t.FURLHTTPRIO = f.FURLHTTPRIO;
    t.FURLMTOM = f.FURLService;
    t.FBoPROXY = f.FBoProxy;
    t.FAdjuntar = false;
    t.FEMPRESA = Application.Tag;
    t.FUSUARIO = gStUsuario;
}

// Common path of the three single sends. The attachment list is cleared before the row is added,
// so the form holds exactly this file.
void EnvioSencillo(TFrmVestrel& f, TFormaTransaccion tipo, TTreeNode* Node) {
    f.CheckServiceOnline();
    if (!f.FServiceOnline) return;
    const TKEYGnAdjun* k = Node ? Node->Data<TKEYGnAdjun>() : nullptr;
    if (!k) return;
    auto t = CrearTransaccion(tipo, &f);
    t->OpenDataForIntegration(Application.Tag);
    t->LimpiarListaArchivos();
    const bool orfeo = tipo == TFormaTransaccion::Orfeo;
    QVariantList a = TFrmVestrel::ArregloAdjunto(*k, k->CodEmpl, orfeo);
    t->AdicionarAdjunto(a);
    // The forms other than Orfeo take their on-screen data from the same row. Orfeo gets the
    // person through FRESPONSABLE instead.
    if (!orfeo) t->GetDataInformacionGUI(a);
    LlenarCampos(*t, f);
    if (orfeo) t->FRESPONSABLE = k->CodEmpl;
    t->ShowModal();
}

}  // namespace

void TFrmVestrel::ExecuteFileInterfaceWithOrfeo(TTreeNode* Node) {
    EnvioSencillo(*this, TFormaTransaccion::Orfeo, Node);
}
void TFrmVestrel::ExecuteFileInterfaceWithSadda(TTreeNode* Node) {
    EnvioSencillo(*this, TFormaTransaccion::Sadda, Node);
}
void TFrmVestrel::ExecuteFileInterfaceWithEnterOnline(TTreeNode* Node) {
    EnvioSencillo(*this, TFormaTransaccion::EnterOnline, Node);
}

// ------------------------------------------------------------------ bulk send

void TFrmVestrel::CargarTodosGestorDocumentalClick(QObject* Sender) {
    CheckServiceOnline();
    if (!FServiceOnline) return;
    struct LiberarFachada {
        TFrmVestrel* f;
        ~LiberarFachada() { f->FHTTPRIODBStoreNativeObject.reset(); }
    } liberar{this};
    FHTTPRIODBStoreNativeObject = std::make_unique<HTTPRIOControllerLibrary::THTTPrioClientObject>();
    FHTTPRIODBStoreNativeObject->UsaProxy = FBoProxy;
    FHTTPRIODBStoreNativeObject->URLHTTPRIO = FURLHTTPRIO;
    // Unlike in the single send, this query runs outside ConPrefijo, so an error from it reaches
    // the caller without the prefix.
    const int respuesta = FHTTPRIODBStoreNativeObject->GetInterfaceInstalledOnServer();
    ConPrefijo([&] {
        const bool eventos = Sender == CargarAnexosEventos;
        TTreeNode* n = AsNode((eventos ? TreeViewEventos : TreeViewFuncionario)->currentItem());
        // A bulk send starts from a grouping node, image index 1, that has children loaded or
        // flagged.
        if (!n || n->ImageIndex() != 1 || !n->HasChildren()) return;
        switch (respuesta) {
        case kOrfeo: ExecuteAllFilesInterfaceWithOrfeo(n); break;
        case kSadda: ExecuteAllFilesInterfaceWithSadda(n); break;
        case kEnterOnline:
            // The block send to this system works on an event, so the same click from the employee
            // tree does nothing here.
            if (eventos) {
                ExecuteAllFilesInterfaceWithEnterOnline(n);
                FillTiposEventosEnterOnline();
            }
            break;
        default: break;
        }
    });
}

void TFrmVestrel::ExecuteAllFilesInterfaceWithOrfeo(TTreeNode* Node) {
    // Only a person node carries the person these sends file under.
    const TRecInfoPersona* persona = Node ? Node->Data<TRecInfoPersona>() : nullptr;
    if (!persona) return;
    // A copy, so that the texts built in the loop do not depend on the node's own record.
    const TRecInfoPersona p = *persona;
    auto t = CrearTransaccion(TFormaTransaccion::Orfeo, this);
    t->OpenDataForIntegration(Application.Tag);
    LlenarCampos(*t, *this);
    t->LimpiarListaArchivos();
    for (int i = 0; i < Node->childCount(); ++i) {
        const TKEYGnAdjun* k = Node->Child(i)->Data<TKEYGnAdjun>();
        if (!k) continue;
        QVariantList a = ArregloAdjunto(*k, p.CodEmpl, true);
        // These fields belong to the transaction and not to the row, so after the loop FEMPRESA
        // holds the company of the last attachment added.
        t->FEMPRESA = k->CodEmpr;
        t->FUSUARIO = gStUsuario;
        t->FRESPONSABLE = p.CodEmpl;
        // For the names "Ana " and "Ruiz" and the number 100 the subject is "HISTORIA LABORAL  Ana
        // Ruiz 100", with two spaces after LABORAL.
        t->FASUNTO = QStringLiteral("HISTORIA LABORAL  ") + p.NomEmpl.trimmed() + QLatin1Char(' ') + p.ApeEmpl.trimmed() +
                     QLatin1Char(' ') + FloatToStr(p.CodEmpl);
        t->AdicionarAdjunto(a);
    }
    t->ShowModal();
    FillInfoFilesByEmployee();
}

void TFrmVestrel::ExecuteAllFilesInterfaceWithSadda(TTreeNode* Node) {
    CheckServiceOnline();
    if (!FServiceOnline) return;
    const TRecInfoPersona* persona = Node ? Node->Data<TRecInfoPersona>() : nullptr;
    if (!persona) return;
    const double codEmpl = persona->CodEmpl;
    auto t = CrearTransaccion(TFormaTransaccion::Sadda, this);
    t->OpenDataForIntegration(Application.Tag);
    t->LimpiarListaArchivos();
    LlenarCampos(*t, *this);
    // Keeps the last row added, because the form takes its on-screen data once for the whole
    // batch. It stays an empty list when no child carries a key.
    QVariantList ultimo;
    for (int i = 0; i < Node->childCount(); ++i) {
        const TKEYGnAdjun* k = Node->Child(i)->Data<TKEYGnAdjun>();
        if (!k) continue;
        // The owner is the selected person for every row, not the CodEmpl stored with each
        // attachment.
        ultimo = ArregloAdjunto(*k, codEmpl, false);
        t->AdicionarAdjunto(ultimo);
    }
    t->GetDataInformacionGUI(ultimo);
    t->ShowModal();
}

void TFrmVestrel::ExecuteAllFilesInterfaceWithEnterOnline(TTreeNode* Node) {
    CheckServiceOnline();
    if (!FServiceOnline) return;
    auto t = CrearTransaccion(TFormaTransaccion::EnterOnlineBloque, this);
    t->OpenDataForIntegration(Application.Tag);
    t->LimpiarListaArchivos();
    LlenarCampos(*t, *this);
    // Without event data on the node the prepared transaction is dropped and no form appears.
    if (const TRecNmTeent* evento = Node ? Node->Data<TRecNmTeent>() : nullptr) {
        int empresa = 0;
        for (int i = 0; i < Node->childCount(); ++i) {
            const TKEYGnAdjun* k = Node->Child(i)->Data<TKEYGnAdjun>();
            if (!k) continue;
            // Each row keeps the owner of its own attachment, since an event node does not stand
            // for one person.
            QVariantList a = ArregloAdjunto(*k, k->CodEmpl, false);
            t->AdicionarAdjunto(a);
            empresa = k->CodEmpr;
        }
        // The event's on-screen row has five positions and is not the attachment row. Its company
        // comes from the last attachment with a key, or is 0 when there was none.
        QVariantList e{evento->IdeEven, evento->NmbEven, evento->CodEven, QVariant(qint32(empresa)), QVariant()};
        t->GetDataInformacionGUI(e);
        t->ShowModal();
    }
}

// ------------------------------------------------------------------ requisition send

void TFrmVestrel::CargarGestorDocumentalClick(QObject* Sender) {
    (void)Sender;
    TTreeNode* n = AsNode(TreeViewRequisicion->currentItem());
    // The tabs are rebuilt whatever the send did.
    struct Reconstruir {
        TFrmVestrel* f;
        // A destructor is noexcept by default, and an exception that left it would end the
        // program, so nothing raised by the two refills may escape this body.
        ~Reconstruir() {
            Application.Run([&] {
                f->FillRequisicionesPersonal();
                f->FillTiposEventosEnterOnline();
            });
        }
    } reconstruir{this};
    CheckServiceOnline();
    // The guard object already exists here, so the tabs are also rebuilt when the service is
    // offline or the node is unsuitable.
    if (!FServiceOnline || !n || n->ImageIndex() != 2 || !n->HasChildren()) return;
    const TRecSlReqpe* rec = n->Data<TRecSlReqpe>();
    if (!rec) return;
    FillListFilesToInterface(*rec);
}

void TFrmVestrel::FillListFilesToInterface(const TRecSlReqpe& pRec) {
    const TRecSlReqpe rec = pRec;
    auto t = CrearTransaccion(TFormaTransaccion::Orfeo, this);
    t->OpenDataForIntegration(Application.Tag);
    LlenarCampos(*t, *this);
    t->FRESPONSABLE = DtmVestrel->GetDataEmpleadoFromUser(gStUsuario);
    t->FTITULO = QStringLiteral("Requisición ") + rec.CodReqs + QLatin1Char(' ') + rec.NomCarp;
    t->LimpiarListaArchivos();

    SClientDataSet* candidatos = DtmVestrel->SClntDtStSlIncoa;
    candidatos->Close();
    candidatos->Params.ParamByName(QStringLiteral("P_COD_EMPR")).SetAsInteger(rec.CodEmpr);
    candidatos->Params.ParamByName(QStringLiteral("P_COD_GRSE")).SetAsString(rec.CodGrse);
    candidatos->Params.ParamByName(QStringLiteral("P_COD_REQS")).SetAsString(rec.CodReqs);
    candidatos->Open();

    {
        TProgresoDeCorrida progreso(this);
        progreso->Inicializar(candidatos->RecordCount(), true);
        progreso->MensajeDelProceso(kVerificandoAdjuntos);
        SClientDataSet* adjuntos = DtmVestrel->SClntDtStInfoAdjuntos;
        for (candidatos->First(); !candidatos->Eof(); candidatos->Next()) {
            const double aspirante = Flotante(candidatos, QStringLiteral("COD_ASPI"));
            progreso->EmpleadoActual(aspirante, Texto(candidatos, QStringLiteral("NOM_EMPL")).trimmed() + QLatin1Char(' ') +
                                                    Texto(candidatos, QStringLiteral("APE_EMPL")).trimmed());
            adjuntos->Close();
            adjuntos->Params.ParamByName(QStringLiteral("P_COD_EMPR")).SetAsSmallInt(Application.Tag);
            adjuntos->Params.ParamByName(QStringLiteral("P_COD_USUA")).SetAsString(gStUsuario);
            adjuntos->Open();
            for (adjuntos->First(); !adjuntos->Eof(); adjuntos->Next()) {
                const double duenio = DtmVestrel->GetDocumentFromOrigenTable(Entero(adjuntos, QStringLiteral("COD_EMPR")),
                                                                             Entero(adjuntos, QStringLiteral("RAD_CONT")));
                if (duenio != aspirante) continue;
                TKEYGnAdjun k;
                k.RadTabl = Texto(adjuntos, QStringLiteral("RAD_TABL"));
                k.CodEmpr = rec.CodEmpr;
                k.RadCont = Entero(adjuntos, QStringLiteral("RAD_CONT"));
                k.AdjCont = Entero(adjuntos, QStringLiteral("ADJ_CONT"));
                k.AdjNomb = Texto(adjuntos, QStringLiteral("ADJ_NOMB"));
                k.AdjGUID = Texto(adjuntos, QStringLiteral("ADJ_GUID"));
                QVariantList a = ArregloAdjunto(k, aspirante, true);
                a[0] = k.RadTabl;  // the requisition send keeps the origin table
                t->AdicionarAdjunto(a);
            }
            progreso->EmpleadoActualTerminado();
        }
        progreso->Finalizar();
    }
    // The requisition counts as sent once a document reached a filing,
    // however the wizard was closed.
    t->ShowModal();
    if (t->FRADICADO != 0)
        DtmVestrel->AddRequisicionToControlTable(rec.CodEmpr, rec.CodGrse, rec.CodReqs, gStUsuario, t->FRADICADO);
}

// ------------------------------------------------------------------ direct load

namespace {
const QString kPrefijoCarga = QStringLiteral("Problemas en Integración con Gestor Documental:");
// The direct load's file dialog: no filter list, PDF by default.
bool ElegirPdf(QString& archivo) {
    return OpenFileDialog(archivo, QString(), QString(), QString(), QStringLiteral("*.pdf"));
}
}  // namespace

// Errors are gathered into a text and shown here instead of being raised to the caller, with this
// action's own prefix. EAbort still passes through, so a cancel stays silent.
void TFrmVestrel::SpdBttnLoadFileClick(QObject* Sender) {
    (void)Sender;
    CheckServiceOnline();
    if (!FServiceOnline) return;
    struct LiberarFachada {
        TFrmVestrel* f;
        ~LiberarFachada() { f->FHTTPRIODBStoreNativeObject.reset(); }
    } liberar{this};
    QString error;
    try {
        FHTTPRIODBStoreNativeObject = std::make_unique<HTTPRIOControllerLibrary::THTTPrioClientObject>();
        FHTTPRIODBStoreNativeObject->UsaProxy = FBoProxy;
        FHTTPRIODBStoreNativeObject->URLHTTPRIO = FURLHTTPRIO;
        switch (FHTTPRIODBStoreNativeObject->GetInterfaceInstalledOnServer()) {
        // Answers 0 and 1 end the action without a message, while an unlisted system raises the
        // error for a missing interface.
        case 0:
        case 1: break;
        case kDocuWare: {
            const auto modulo = ModuloDocuWare(this, DCOMCnction);
            if (PermisosDocuWare(*modulo)) LoadDirectFileOnDocuWare();
            break;
        }
        case kOrfeo: LoadDirectFileOnOrfeo(); break;
        default: throw Exception(kInterfaceNoImplementada);
        }
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& e) {
        error = e.Message();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    CursorPorDefecto();
    // A null string means that nothing was caught. An empty but non-null text still counts as an
    // error and is shown after the prefix.
    if (!error.isNull()) ShowMessage(kPrefijoCarga + error);
}

void TFrmVestrel::LoadDirectFileOnDocuWare() {
    QString archivo;
    if (!ElegirPdf(archivo)) return;
    const QString nombre = QFileInfo(archivo).fileName();

    SClientDataSet* documento = DtmVestrel->SClntDtStBiEmpdo;
    // The employee-document row only carries the choice: it is never posted,
    // and is dropped on every way out.
    struct Descartar {
        SClientDataSet* ds;
        ~Descartar() {
            if (ds->State() == dsInsert || ds->State() == dsEdit) ds->Cancel();
            CursorPorDefecto();
        }
    } descartar{documento};

    auto almacen = std::make_unique<MTOMClientLibrary::TMTOMDBStoreNativeObject>();
    almacen->URL = FURLService;
    // The file goes from disk as each request is sent, never whole in memory;
    // one that cannot be opened stops the load here, before the chooser.
    ServiceFiles::CheckFileReadable(archivo);
    almacen->DATA().EMPRESA = Application.Tag;
    almacen->DATA().PROGRAMA = QStringLiteral("KVestrel");
    almacen->DATA().TABLA = QStringLiteral("BI_EMPDO");
    almacen->DATA().GUID.clear();
    almacen->DATA().LLAVE.clear();

    auto* forma = new TFrmDocumento(this);
    FrmDocumento = forma;
    std::unique_ptr<TFrmDocumento> liberarForma(forma);
    if (!documento->Active()) documento->Open();
    documento->Insert();
    if (forma->ShowModal() != mrOk) return;
    // Without an employee the document would be stored and filed under
    // owner 0: nothing is stored, as for an attachment without owner.
    TField* empleado = documento->FieldByName(QStringLiteral("COD_EMPL"));
    if (empleado->IsNull() || empleado->AsFloat() == 0) {
        MessageDlg(kSinPropietario + nombre, TMsgDlgType::mtInformation, mbOK);
        return;
    }

    const int tipo = DtmDocuWareData->SClntDtStGnTidtl->FieldByName(QStringLiteral("RMT_TIPO"))->AsInteger();
    almacen->DATA().ARCHIVO = nombre;
    almacen->DATA().TIPO = tipo;
    documento->FieldByName(QStringLiteral("COD_EMPR"))->SetAsInteger(Application.Tag);
    documento->FieldByName(QStringLiteral("ACT_HORA"))->SetAsDateTime(QDateTime::currentDateTime());
    documento->FieldByName(QStringLiteral("ACT_ESTA"))->SetAsString(QStringLiteral("A"));
    documento->FieldByName(QStringLiteral("ACT_USUA"))->SetAsString(gStUsuario);
    documento->FieldByName(QStringLiteral("COD_DOCU"))->SetAsInteger(0);
    documento->FieldByName(QStringLiteral("NUM_DOCU"))->SetAsInteger(0);
    const QChar sep = QLatin1Char('_');
    almacen->DATA().LLAVE = QString::number(Application.Tag) + sep + Texto(documento, QStringLiteral("COD_EMPL")) + sep +
                            Texto(documento, QStringLiteral("COD_DOCU")) + sep + Texto(documento, QStringLiteral("NUM_DOCU"));

    const auto guardado = almacen->LoadFileOnNativeStorageFromFile(archivo);
    if (!guardado || guardado->CODIGO_SALIDA() != 0) {
        ShowMessage(guardado ? guardado->DESCRIPCION_SALIDA() : QString());
        return;
    }
    MTOMClientLibrary::THTTPrioDocuWareClientObject docuware;
    docuware.KEY().Empresa = Application.Tag;
    docuware.KEY().Documento = documento->FieldByName(QStringLiteral("COD_EMPL"))->AsInteger();
    docuware.KEY().Usuario = gStUsuario;
    docuware.KEY().GUID = DtmVestrel->GetGuidFromDetailTable(guardado->DESCRIPCION_SALIDA());
    docuware.KEY().Nombre = nombre;
    docuware.KEY().Flujo = 0;
    docuware.KEY().Tipo = tipo;
    const auto salida = docuware.LoadInIntegrationServerFromFile(archivo, FURLHTTPRIO);
    if (!salida) return;
    if (salida->OutcomeUnknown()) {
        MessageDlg(TextoResultadoIncierto(nombre), TMsgDlgType::mtWarning, mbOK);
        return;
    }
    if (salida->CODIGO_SALIDA() != 0) {
        ShowMessage(salida->DESCRIPCION_SALIDA());
        return;
    }
    if (DtmVestrel->UpdateStatusGuidOnDetailTable(docuware.KEY().GUID))
        MessageDlg(kExito, TMsgDlgType::mtConfirmation, mbOK);
    else
        MessageDlg(TextoArchivadoSinRegistro(nombre), TMsgDlgType::mtWarning, mbOK);
}

void TFrmVestrel::LoadDirectFileOnOrfeo() {
    QString archivo;
    if (!ElegirPdf(archivo)) return;
    auto t = CrearTransaccion(TFormaTransaccion::Orfeo, this);
    t->OpenDataForIntegration(Application.Tag);
    LlenarCampos(*t, *this);
    t->FAdjuntar = true;
    t->FFileName = archivo;
    t->FRESPONSABLE = DtmVestrel->GetDataEmpleadoFromUser(gStUsuario);
    t->ShowModal();
    t.reset();
    CursorPorDefecto();
}
