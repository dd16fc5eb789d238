#include "forms/CliAncestro.h"
#include "core/Dialogs.h"
#include "dataset/DBClient.h"
#include "language/KLngDefi.h"
#include "language/KWsQuilm.h"
#include "remote/DCOMConnection.h"
#include "remote/RemoteServer.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

TKListComponents* gKListComponents = nullptr;

namespace {
// The error text of a remote function call that failed with the exception
// being handled (to be called inside its catch block).
QString RemoteCallError(const QString& FunctionName) {
    const auto e = ToException(std::current_exception());
    QString name = FunctionName;
    // Apostrophes are doubled because the name is shown between apostrophes: a name such as A'B
    // appears as 'A''B' in the message.
    name.replace(QStringLiteral("'"), QStringLiteral("''"));
    return QStringLiteral("Error al llamar la función remota '") + name + QStringLiteral("'\r\nError: ") + e->Message();
}
}  // namespace

// ---- TKListComponents --------------------------------------------------------

TKListComponents::~TKListComponents() {
    // The entries are moved out and the member emptied before the first delete, so an entry whose
    // destructor reaches this list finds it empty instead of holding half-freed pointers. Empty
    // slots need no test, since deleting nullptr does nothing.
    auto items = std::move(FItems);
    FItems.clear();
    for (auto it = items.rbegin(); it != items.rend(); ++it) delete *it;
}

int TKListComponents::Add() {
    FItems.push_back(nullptr);
    return int(FItems.size()) - 1;
}

TComponent* TKListComponents::Items(int index) const {
    // The range test comes before the cast to size_t, so an index of -1 answers nullptr instead of
    // turning into a huge unsigned position.
    return index >= 0 && index < Count() ? FItems[size_t(index)] : nullptr;
}

void TKListComponents::SetItem(int index, TComponent* c) {
    // An index outside the list is ignored. Overwriting a filled slot does not free the old
    // component; it merely leaves the list's ownership, so the caller must look after it.
    if (index >= 0 && index < Count()) FItems[size_t(index)] = c;
}

void TKListComponents::Extract(TComponent* c) {
    // Slots are set to nullptr, not erased, so indexes handed out earlier by Add stay valid. The
    // loop does not stop at the first match, because a second slot with the same pointer would be
    // freed again by the destructor.
    for (auto& it : FItems)
        if (it == c) it = nullptr;
}

TComponent* TKListComponents::ItemByName(const QString& aName) const {
    // The key is prepared once, outside the loop. A blank aName is not rejected: it matches the
    // first present entry whose own name is blank.
    const QString key = aName.trimmed().toUpper();
    for (TComponent* c : FItems)
        if (c && c->Name.trimmed().toUpper() == key) return c;
    return nullptr;
}

// ---- TFrmCliAncestro -----------------------------------------------------------

TFrmCliAncestro::TFrmCliAncestro(TComponent* owner, QWidget* parent) : TForm(owner, parent) {
    Name = QStringLiteral("FrmCliAncestro");
    SetCaption(QStringLiteral("FrmCliAncestro"));
    QFont f = font();
    // The font is a copy of the current one with another family, so size and weight stay as they
    // were.
    f.setFamily(QStringLiteral("Tahoma"));
    setFont(f);
}

TFrmCliAncestro::~TFrmCliAncestro() = default;

int TFrmCliAncestro::ExecRemoteFunctionTS(IAppServer* server, const QString& FunctionName, const QVariant& pDataIn,
                                          QVariant& pDataOut, QString& pStError) {
    // Both outputs are reset before anything can fail, so a caller never sees values left from an
    // earlier call.
    pStError.clear();
    pDataOut = Unassigned();
    try {
        // An input that is not an array counts as no arguments at all; a single value has to be
        // wrapped in a list to be sent.
        const QVariantList in = VarIsArray(pDataIn) ? pDataIn.toList() : QVariantList();
        // One extra slot holds the function name in front of the arguments. Inputs [5, "x"] give a
        // request of three elements: [FunctionName, 5, "x"].
        QVariantList request = VarArrayCreate(int(in.size()) + 1);
        request[0] = FunctionName;
        for (qsizetype i = 0; i < in.size(); ++i) request[i + 1] = in.at(i);
        // Thrown inside the try on purpose, so a missing server is reported the same way as a
        // failed call: code 1 and a text naming the function.
        if (!server) throw Exception(QStringLiteral("Remote server not connected"));
        // The second element is the output slot. The answer is read back from args after the call,
        // not from the return value, which is just the result code.
        QVariantList args{QVariant(request), Unassigned()};
        const QVariant r = server->Call(QStringLiteral("Generic"), args);
        const QVariant answer = args.value(1);
        // From here on a call that came back has an array in pDataOut, possibly an empty one,
        // while a call that threw leaves it Unassigned.
        pDataOut = QVariant(QVariantList());
        if (VarIsArray(answer)) {
            const QVariantList a = answer.toList();
            if (!a.isEmpty()) {
                // An answer of ["", 7, 9] gives an empty error text and the data [7, 9]. An answer
                // with one element carries the text alone and pDataOut stays an empty array.
                pStError = a.at(0).toString();
                if (a.size() > 1) pDataOut = QVariant(a.mid(1));
            }
        }
        return r.toInt();
    } catch (...) {
        // A text that is already filled in is kept; the general message is built only when there
        // is nothing more specific.
        if (pStError.trimmed().isEmpty()) pStError = RemoteCallError(FunctionName);
        return 1;
    }
}

// With Value [10, null, 30] and default 5, index 2 gives 30, while index 1 (null) and index 9 (out
// of range) both give 5. A Value that is not an array goes straight to the default.
QVariant TFrmCliAncestro::ValOfVarArray(const QVariant& Value, int ValIndex, const QVariant& DefaultValue) {
    if (VarIsArray(Value)) {
        const QVariantList l = Value.toList();
        if (ValIndex >= 0 && ValIndex < l.size() && !VarIsClear(l.at(ValIndex))) return l.at(ValIndex);
    }
    if (!VarIsClear(DefaultValue)) return DefaultValue;
    return Unassigned();
}

void TFrmCliAncestro::CenterControl(QWidget* aControl, QWidget* aParent, bool doVertical) {
    if (!aControl || !aParent) return;
    // The position is in the coordinates of the control's own parent, so aParent is expected to be
    // that parent. Parent width 100 and control width 30 give 50 - 15 = 35; a control wider than
    // its parent gets a negative left and overhangs evenly on both sides.
    int left = aParent->width() / 2 - aControl->width() / 2;
    int top = aControl->y();
    if (doVertical) top = aParent->height() / 2 - aControl->height() / 2;
    aControl->move(left, top);
}

// In "a<b>c" with A "<" and B ">", a is 1, afterA is 2 and b is 3. Without the markers, one
// character from position 2 is taken: "b". With them, 3 + 1 - 1 = 3 characters from position 1 are
// taken: "<b>".
QString TFrmCliAncestro::CopyFromTo(const QString& S, const QString& A, const QString& B, bool IncludeAB) {
    const bool fromStart = A == QLatin1String("[BOF]");
    const bool toEnd = B == QLatin1String("[EOF]");
    const qsizetype a = fromStart ? 0 : S.indexOf(A);
    if (a < 0) return {};
    // The two special markers stand for a position, not for text, so their length is 0 and
    // IncludeAB changes nothing on their side.
    const qsizetype lenA = fromStart ? 0 : A.size();
    const qsizetype afterA = a + lenA;
    // B's first occurrence in S, wherever A is: a B before the end of A
    // leaves nothing between them.
    const qsizetype b = toEnd ? S.size() : S.indexOf(B);
    if (b < 0) return {};
    const qsizetype lenB = toEnd ? 0 : B.size();
    const qsizetype from = IncludeAB ? a : afterA;
    const qsizetype count = IncludeAB ? b + lenB - a : b - afterA;
    // A zero or negative count must be caught here, because QString::mid reads a negative length
    // as "up to the end" and would return the rest of S.
    return count > 0 ? S.mid(from, count) : QString();
}

namespace {

// Controls the platform draws without a window of their own: they only
// follow Enabled.
bool IsGraphicControl(QWidget* w) { return qobject_cast<QLabel*>(w) || qobject_cast<QToolButton*>(w); }

void SetControlColor(QWidget* w, const QColor& c) {
    // A widget that declares a property called Color takes the colour through it and keeps its own
    // record of it. The others are coloured through the palette role their kind paints with.
    const int pi = w->metaObject()->indexOfProperty("Color");
    if (pi >= 0) {
        w->metaObject()->property(pi).write(w, c);
        return;
    }
    QPalette pal = w->palette();
    // Entry controls are tested before frames because text edits and item views derive from QFrame
    // too. In the other order they would get the Window colour and their text area would not
    // change.
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
        qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QAbstractItemView*>(w)) {
        pal.setColor(QPalette::Base, c);
        w->setPalette(pal);
    } else if (qobject_cast<QFrame*>(w) || qobject_cast<QGroupBox*>(w)) {
        pal.setColor(QPalette::Window, c);
        w->setPalette(pal);
        // A child widget does not normally fill its own background, so without this the new Window
        // colour would not show.
        w->setAutoFillBackground(true);
    }
}

// Works down the tree from w. Children are switched explicitly, and Qt remembers that for each
// one: enabling just the parent later does not bring them back, so a disabled tree is undone by
// the same call with value true.
void Propagate(QWidget* w, bool value, const QColor& en, const QColor& dis) {
    w->setEnabled(value);
    const QColor& c = value ? en : dis;
    // An invalid colour means the control keeps the colour it has; this is what the default
    // arguments of PropagateEnable pass.
    if (c.isValid()) SetControlColor(w, c);
    for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Dialogs and other windows that have this widget as parent are left alone, along with
        // everything inside them.
        if (child->isWindow()) continue;
        if (IsGraphicControl(child)) child->setEnabled(value);
        else Propagate(child, value, en, dis);
    }
}

}  // namespace

void TFrmCliAncestro::PropagateEnable(QWidget* pControl, bool Value, const QColor& aClEnabled,
                                      const QColor& aClDisabled) {
    if (!pControl) return;
    // The starting control follows the same rule as its descendants: a label or tool button takes
    // the enabled state but no colour.
    if (IsGraphicControl(pControl)) {
        pControl->setEnabled(Value);
        return;
    }
    Propagate(pControl, Value, aClEnabled, aClDisabled);
}

void TFrmCliAncestro::PropagateEnable(std::initializer_list<QWidget*> pControls, bool Value,
                                      const QColor& aClEnabled, const QColor& aClDisabled) {
    // Null entries in the list are skipped by the single-control version, so callers may list
    // controls that do not exist yet.
    for (QWidget* w : pControls) PropagateEnable(w, Value, aClEnabled, aClDisabled);
}

void TFrmCliAncestro::SetPageControlTab(QTabWidget* aPageControl, int aPageIndex, bool ActivePageTabVisible,
                                        bool HideTabs) {
    if (!aPageControl) return;
    // Qt paints without flicker already: nothing to set for compositing.
    QTabBar* bar = aPageControl->tabBar();
    const int n = aPageControl->count();
    // Hiding a tab moves Qt's selection on: the page that was current before
    // stays current unless aPageIndex selects another.
    int cur = aPageControl->currentIndex();
    if (HideTabs)
        for (int i = 0; i < n; ++i)
            if (bar->isTabVisible(i)) bar->setTabVisible(i, false);
    if (aPageIndex >= 0 && aPageIndex < n) cur = aPageIndex;
    aPageControl->setCurrentIndex(cur);
    if (cur < 0) return;
    // Hiding the current tab moves Qt's selection on; the page stays current.
    bar->setTabVisible(cur, ActivePageTabVisible);
    aPageControl->setCurrentIndex(cur);
    bool anyVisible = false;
    for (int i = 0; i < n; ++i) anyVisible = anyVisible || bar->isTabVisible(i);
    // No tab left to show: the page shows without a tab row.
    bar->setVisible(anyVisible);
}

int TFrmCliAncestro::InputOptionSelect(const QString& aCaption, const QStringList& aOptions, int aDefault,
                                       const QString& aGroupCaption) {
    // The pointer frees the dialog on return, and Qt then frees the group, the buttons and the
    // radio buttons with it. The raw pointers below are therefore valid in this method alone.
    std::unique_ptr<TForm> dlg(new TForm(&Application));
    dlg->Name = QStringLiteral("dlgInputSelect");
    dlg->setObjectName(dlg->Name);
    dlg->SetCaption(aCaption.trimmed());
    dlg->Position = poOwnerFormCenter;

    auto* group = new QGroupBox(dlg.get());
    group->setObjectName(QStringLiteral("rdgTipSele"));
    const QString groupCaption =
        aGroupCaption.trimmed().isEmpty() ? QStringLiteral("Seleccione una opción") : aGroupCaption.trimmed();
    group->setTitle(groupCaption);
    auto* lay = new QVBoxLayout(group);
    std::vector<QRadioButton*> radios;
    const QFontMetrics fm(group->font());
    int widest = fm.horizontalAdvance(groupCaption);
    for (const QString& opt : aOptions) {
        auto* r = new QRadioButton(opt.trimmed(), group);
        lay->addWidget(r);
        radios.push_back(r);
        widest = std::max(widest, fm.horizontalAdvance(opt.trimmed()));
    }
    // A default out of range leaves no option checked; accepting the dialog like that answers -1,
    // the same as cancelling.
    if (aDefault >= 0 && aDefault < int(radios.size())) radios[size_t(aDefault)]->setChecked(true);

    // A widest text of 200 pixels gives a group 232 wide; one of 100 gives 132, raised to 185.
    // Three options give a height of 24 + 66 = 90, and none gives the minimum of 40.
    int groupWidth = std::max(185, widest + 32);
    const int groupHeight = std::max(40, 24 + 22 * int(radios.size()));
    group->setGeometry(8, 8, groupWidth, groupHeight);

    auto* ok = new QPushButton(QStringLiteral("Aceptar"), dlg.get());
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), dlg.get());
    cancel->setObjectName(QStringLiteral("btnCancel"));
    TForm* form = dlg.get();
    QObject::connect(ok, &QPushButton::clicked, form, Guarded([form] { form->ModalResult = mrOk; }));
    QObject::connect(cancel, &QPushButton::clicked, form, Guarded([form] { form->ModalResult = mrCancel; }));

    const int buttonsTop = 8 + groupHeight + 8;
    // Room is kept for the caption in the title bar as well. With a group 185 wide the dialog is
    // 201 wide, unless the caption plus 64 needs more.
    int clientWidth = std::max(8 + groupWidth + 8, QFontMetrics(dlg->font()).horizontalAdvance(dlg->Caption()) + 64);
    // For a width of 201 the buttons start at 20 and 105; each is 75 wide, which leaves 10 pixels
    // between them around the centre.
    ok->setGeometry(clientWidth / 2 - 80, buttonsTop, 75, 25);
    cancel->setGeometry(clientWidth / 2 + 5, buttonsTop, 75, 25);
    dlg->resize(clientWidth, buttonsTop + 25 + 8);
    if (QWidget* ownerForm = this) dlg->move(ownerForm->geometry().center() - dlg->rect().center());

    int answer = -1;
    if (dlg->ShowModal() == mrOk) {
        // Radio buttons with the same parent exclude one another, so at most one is checked and
        // the loop needs no early exit.
        for (size_t i = 0; i < radios.size(); ++i)
            if (radios[i]->isChecked()) answer = int(i);
    }
    return answer;
}

// ---- remote calls through a connection -----------------------------------------

int TFrmCliAncestro::ExecRemoteFunctionTS(TDCOMConnection* DCOMConn, const QString& FunctionName,
                                          const QVariant& pDataIn, QVariant& pDataOut, QString& pStError) {
    IAppServer* server = nullptr;
    try {
        // Getting the server may itself throw, before the other overload's try block is entered,
        // so it needs its own. A null connection leaves server null, which that overload reports
        // as not connected.
        if (DCOMConn) server = &DCOMConn->AppServer();
    } catch (...) {
        // The outputs are set to what the server overload would leave on failure, so callers see
        // one kind of error.
        pDataOut = Unassigned();
        pStError = RemoteCallError(FunctionName);
        return 1;
    }
    return ExecRemoteFunctionTS(server, FunctionName, pDataIn, pDataOut, pStError);
}

int TFrmCliAncestro::ExecRemoteFunction(TDCOMConnection* DCOMConn, const QString& FunctionName,
                                        const QVariant& pDataIn, QVariant& pDataOut, QString& pStError) {
    return ExecRemoteFunctionTS(DCOMConn, FunctionName, pDataIn, pDataOut, pStError);
}

// ---- export-detail list -----------------------------------------------------------

TKDatasetToExportList* gKDatasetToExportList = nullptr;

// Items go in the reverse order of their adding, an order the vector's own destructor does not
// promise.
TKDatasetToExportList::~TKDatasetToExportList() {
    while (!FItems.empty()) FItems.pop_back();
}

int TKDatasetToExportList::Add(TClientDataSet* aDataset, const QString& aTitulo, TNotifyEvent aOnBeforeExport) {
    // A second call for the same dataset changes nothing: the title and handler of the first one
    // stay. To replace them, the dataset has to be deleted first.
    const int present = IndexOf(aDataset);
    if (present >= 0) return present;
    auto item = std::make_unique<TKDatasetToExportItem>();
    item->FTitulo = aTitulo.trimmed();
    item->FDataSet = aDataset;
    // The SQL is a copy of the dataset's command text at the moment of adding; later changes to
    // the dataset do not reach it.
    item->FSQLInicial = aDataset ? aDataset->CommandText().trimmed() : QString();
    item->FOnBeforeExport = std::move(aOnBeforeExport);
    FItems.push_back(std::move(item));
    return int(FItems.size()) - 1;
}

int TKDatasetToExportList::IndexOf(const TClientDataSet* aDataset) const {
    // Datasets are compared by address, not by name or content.
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->FDataSet == aDataset) return int(i);
    return -1;
}

void TKDatasetToExportList::Delete(int index) {
    // An index of -1 is ignored, which lets ExportarConDetalle_Eliminar pass the result of IndexOf
    // without testing it. Items after the deleted one move down by one.
    if (index >= 0 && index < Count()) FItems.erase(FItems.begin() + index);
}

QStringList TKDatasetToExportList::Titulos(const QStringList& extra) const {
    QStringList out;
    for (const QString& t : extra)
        if (!t.trimmed().isEmpty()) out << t.trimmed();
    // Item titles are added even when blank, so an item's place is its index plus the number of
    // non-blank extras. With the extras "X" and " ", item 0 stands at position 1.
    for (const auto& it : FItems) out << it->FTitulo;
    return out;
}

void TFrmCliAncestro::ExportarConDetalle_Agregar(TClientDataSet* aDataSet, const QString& aTitulo,
                                                 TNotifyEvent aOnBeforeExport) {
    if (!gKDatasetToExportList) gKDatasetToExportList = new TKDatasetToExportList;
    gKDatasetToExportList->Add(aDataSet, aTitulo, std::move(aOnBeforeExport));
}

void TFrmCliAncestro::ExportarConDetalle_Eliminar(TClientDataSet* aDataSet) {
    if (!gKDatasetToExportList) return;
    gKDatasetToExportList->Delete(gKDatasetToExportList->IndexOf(aDataSet));
}

// ---- language start ------------------------------------------------------------------

namespace {

// The service client of the language start: the translation client's
// Especificacion, on a client object made for this one call.
int ServiceEspecificacion(const QString& url, const QVariant& dataIn, QVariant& dataOut, QString& error) {
    // The client lives for this call alone and is freed on return, also when the call throws.
    auto client = std::make_unique<TQUILMClientObject>();
    client->URL = url.trimmed();
    return client->Especificacion(dataIn, dataOut, error);
}

TEspecificacionCall& EspecificacionCall() {
    // A local static is created on first use, so the function can be set before other global
    // objects are ready. It starts empty, which selects the service client.
    static TEspecificacionCall call;
    return call;
}

void OpenWithParam(TClientDataSet* cds, const QString& sql, const QString& param, const QString& value) {
    // Closed first because the statement of an open dataset is about to be replaced.
    cds->Close();
    cds->SetCommandText(sql);
    // The parameter list is fetched only when the new statement has not already produced one with
    // this name.
    if (!cds->Params.FindParam(param)) cds->FetchParams();
    cds->Params.ParamByName(param).SetAsString(value);
    cds->Open();
}

// The host's language component, when there is one.
TKLngDefi* GlobalLanguage() {
    // The cast also answers nullptr when the name belongs to a component of another type, and the
    // list itself may not exist yet.
    return gKListComponents ? dynamic_cast<TKLngDefi*>(gKListComponents->ItemByName(QStringLiteral("KLngDefiCorvane")))
                            : nullptr;
}

// Hands every language component to act: the host's first, then the form's own.
void ForEachLanguage(const TComponent& form, const std::function<void(TKLngDefi*)>& act) {
    if (TKLngDefi* lng = GlobalLanguage()) act(lng);
    // A copy of the list is walked, so act may add or remove components of the form without
    // upsetting the loop.
    const std::vector<TComponent*> own = form.Components();
    // The exact class name is compared, and the static_cast below relies on it. Duplicates are not
    // filtered, so act has to bear being run twice on one component.
    for (TComponent* c : own)
        if (c->ClassName() == QLatin1String("TKLngDefi")) act(static_cast<TKLngDefi*>(c));
}

}  // namespace

void TFrmCliAncestro::SetEspecificacionCall(TEspecificacionCall call) { EspecificacionCall() = std::move(call); }

void TFrmCliAncestro::InicLanguage(TClientDataSet* pCdsTemporal, const QString& gStCodiUsua,
                                   const QString& gStNombProg) {
    if (!pCdsTemporal) return;
    // 1. The user's language.
    OpenWithParam(pCdsTemporal,
                  QStringLiteral("SELECT COD_LANG\r\nFROM GN_USUAR\r\nWHERE UPPER(COD_USUA) = :PST_COD_USUA"),
                  QStringLiteral("PST_COD_USUA"), gStCodiUsua);
    // 0 means no language. It stays when the user has no row or the column is null, and the
    // service is then not called.
    int lang = 0;
    if (!pCdsTemporal->IsEmpty()) {
        TField* f = pCdsTemporal->FieldByName(QStringLiteral("COD_LANG"));
        if (!f->IsNull()) lang = f->AsInteger();
    }
    // 2. The first translation-service address that is filled in.
    pCdsTemporal->Close();
    OpenWithParam(pCdsTemporal,
                  QStringLiteral("SELECT WES_URLU\r\nFROM GN_WEBSE\r\nWHERE UPPER(TIP_SERV) = :PST_TIP_SERV"),
                  QStringLiteral("PST_TIP_SERV"), QStringLiteral("EML"));
    QString url;
    TField* urlField = pCdsTemporal->FieldByName(QStringLiteral("WES_URLU"));
    // Stops at the first address that is not blank. If the rows run out, url holds the last blank
    // one, trimmed to empty, which counts as no address.
    for (pCdsTemporal->First(); !pCdsTemporal->Eof(); pCdsTemporal->Next()) {
        url = urlField->AsString().trimmed();
        if (!url.isEmpty()) break;
    }
    pCdsTemporal->Close();

    // 3. The dictionary.
    if (lang <= 0 || url.isEmpty()) return;
    try {
        // The language goes as a 16-bit integer and the program name follows it; the order is part
        // of the call.
        const QVariant dataIn(QVariantList{QVariant::fromValue(short(lang)), gStNombProg});
        QVariant dataOut;
        QString error;
        // A replacement set through SetEspecificacionCall takes precedence over the real service.
        const TEspecificacionCall& call = EspecificacionCall();
        const int r = call ? call(url, dataIn, dataOut, error) : ServiceEspecificacion(url, dataIn, dataOut, error);
        // Anything but 0 leaves the texts as they are; the error text is not shown.
        if (r == 0) {
            // The dictionary is the first element of the answer. If that is missing or null, an
            // empty text is still handed over, so the components are told in either case.
            const QVariant first = VarIsArray(dataOut) ? dataOut.toList().value(0) : QVariant();
            const QString text = VarIsClear(first) ? QString() : first.toString();
            ForEachLanguage(*this, [&text](TKLngDefi* lng) { lng->SetJsonText(text); });
        }
    } catch (...) {
        // The language start reports nothing: the texts stay as designed.
    }
}

// The language components come from this form and the process-wide list, not from aForm, so one
// form can translate another.
void TFrmCliAncestro::Traducir(TForm* aForm) {
    ForEachLanguage(*this, [aForm](TKLngDefi* lng) { lng->Translate(aForm); });
}

void TFrmCliAncestro::Traducir(TDataModule* aDataModule) {
    ForEachLanguage(*this, [aDataModule](TKLngDefi* lng) { lng->Translate(aDataModule); });
}
