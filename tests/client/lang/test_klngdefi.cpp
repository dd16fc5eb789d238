// The language component: dictionary parsing and the three passes over a
// form's or a data module's components.
#include "controls/Kdbcmcod.h"
#include "controls/KPField.h"
#include "controls/KsCmCod.h"
#include "dataset/DBClient.h"
#include "dataset/DBCtrls.h"
#include "core/Forms.h"
#include "language/KLngDefi.h"
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Stand-ins for the platform's button and label.
class TTestButton : public QPushButton, public TComponent {
public:
    TTestButton(TComponent* owner, const QString& name, const QString& caption, QWidget* parent = nullptr)
        : QPushButton(caption, parent), TComponent(owner, name) {
        // With a parent, Qt deletes the button. The component owner must then not delete it as
        // well, or it would be freed twice.
        if (parent) SetOwnerDeletes(false);
    }
};
class TTestLabel : public QLabel, public TComponent {
public:
    TTestLabel(TComponent* owner, const QString& name, const QString& caption, QWidget* parent = nullptr)
        : QLabel(caption, parent), TComponent(owner, name) {
        // Same rule as for the button: just one of parent and owner may delete it.
        if (parent) SetOwnerDeletes(false);
    }
};

}  // namespace

// A radio group publishing Caption, Items and ItemIndex.
class TTestRadioGroup : public QWidget, public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString Caption MEMBER FCaption)
    Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
    Q_PROPERTY(int ItemIndex MEMBER FItemIndex)
public:
    TTestRadioGroup(TComponent* owner, const QString& name) : TComponent(owner, name) {}
    QStringList Items() const { return FItems; }
    // Puts the loss of the selection within reach of the tests, so code that translates the items
    // has to save the index first and write it back afterwards.
    void SetItems(const QStringList& l) {
        FItems = l;
        FItemIndex = -1;  // as a list assignment drops the selection
    }
    // Caption and ItemIndex are bound to these members as Qt properties, so the language component
    // can reach them by name without knowing this class.
    QString FCaption;
    QStringList FItems;
    int FItemIndex = -1;
};

namespace {

// Writes a dictionary with up to three sections. An empty argument leaves its section out
// altogether instead of writing an empty list.
QString Dict(const QString& texto, const QString& campo = {}, const QString& etiqueta = {}) {
    auto section = [](const char* name, const QString& pairs) {
        return pairs.isEmpty() ? QString() : QString("\"%1\": {\"traducciones\": [%2]},").arg(name, pairs);
    };
    QString body = section("texto", texto) + section("campo", campo) + section("etiqueta", etiqueta);
    // Every section ends with a comma, so the last one is cut off. With no section at all nothing
    // is cut and the result is {}.
    body.chop(body.endsWith(',') ? 1 : 0);
    return "{" + body + "}";
}
// The texts go in without escaping, so they must not contain double quotes or backslashes.
QString E(const QString& original, const QString& traducido) {
    return QString("{\"original\": \"%1\", \"traducido\": \"%2\"}").arg(original, traducido);
}

class Translation : public ::testing::Test {
protected:
    // The component is owned by the form, which deletes it. The form is declared first because the
    // component's constructor needs it.
    Translation() : form(nullptr), lng(new TKLngDefi(&form)) { form.SetCaption("Empleados"); }
    TTestButton* Button(const QString& caption, const QString& hint = {}) {
        // The form's component count grows with each button, so it serves to keep the names apart.
        auto* b = new TTestButton(&form, QString("Btn%1").arg(form.ComponentCount()), caption, &form);
        b->setToolTip(hint);
        return b;
    }
    TForm form;
    TKLngDefi* lng;
};

// Control characters are trimmed like blanks, which turns \x01x\x1f into X. Only a to z are
// raised: the ñ of año stays small, so año and AÑO give different keys.
TEST(KLngDefiKeys, TrimAndAsciiUpperCase) {
    struct Case {
        const char* in;
        const char* key;
    } cases[] = {{"  Nombre \t", "NOMBRE"}, {"año", "AñO"}, {"Año", "AñO"}, {"AÑO", "AÑO"},
                 {"\x01x\x1f", "X"},        {"", ""},       {"ça va", "çA VA"}};
    for (const auto& c : cases)
        EXPECT_EQ(TKLngDefi::NormalizeKey(QString::fromUtf8(c.in)), QString::fromUtf8(c.key)) << c.in;
}

TEST_F(Translation, CaptionsAndHintsFromTheTextSection) {
    // The entry for Empleados matches the form's own caption, so the last check can show that
    // Translate visits the components and not the form passed to it.
    lng->SetJsonText(Dict(E("NOMBRE", " Name ") + "," + E("año", "Year") + "," + E("Guardar", "Save") + "," +
                          E("GUARDAR", "Store") + "," + E("Guarda los datos", "Saves the data") + "," +
                          E("Empleados", "Employees")));
    struct Case {
        const char* caption;
        const char* hint;
        const char* caption2;
        const char* hint2;
    } cases[] = {
        {"  Nombre ", "", "Name", ""},                 // blanks around; the value is trimmed too
        {"Año", "", "Year", ""},                       // "año" folds to AñO, so does Año
        {"AÑO", "", "AÑO", ""},                        // Ñ is not folded: no match
        {"guardar", "Guarda los datos", "Store", "Saves the data"},  // the later of two equal keys wins
        {"Otro", "otro", "Otro", "otro"},              // not in the dictionary
    };
    std::vector<TTestButton*> buttons;
    for (const auto& c : cases) buttons.push_back(Button(QString::fromUtf8(c.caption), QString::fromUtf8(c.hint)));
    lng->Translate(&form);
    for (size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i]->text(), QString::fromUtf8(cases[i].caption2)) << cases[i].caption;
        EXPECT_EQ(buttons[i]->toolTip(), QString::fromUtf8(cases[i].hint2)) << cases[i].caption;
    }
    EXPECT_EQ(form.Caption(), "Empleados");  // the owner itself is not visited
}

TEST_F(Translation, BlankTextBuildsNothingUntilARealTextArrives) {
    auto* b = Button("Nombre");
    lng->SetJsonText("   \r\n ");
    lng->Translate(&form);
    // Blank text does not count as a dictionary, so the component stays ready to parse the next
    // one. Were it marked as built, the real text below would be ignored.
    EXPECT_FALSE(lng->DiccionariosConstruidos());
    EXPECT_EQ(b->text(), "Nombre");
    lng->SetJsonText(Dict(E("Nombre", "Name")));
    lng->Translate(&form);
    EXPECT_TRUE(lng->DiccionariosConstruidos());
    EXPECT_EQ(b->text(), "Name");
    // A later text is not parsed again: the first dictionaries stay in use.
    auto* b2 = Button("Nombre");
    lng->SetJsonText(Dict(E("Nombre", "Nom")));
    lng->Translate(&form);
    EXPECT_EQ(b2->text(), "Name");
}

TEST_F(Translation, UnreadableOrShapelessTextTranslatesNothing) {
    // In order: broken syntax, a list at the top, a section without its list, a number in place of
    // the list, and a section name in capitals. Section names are matched exactly, unlike the
    // texts inside them.
    const char* texts[] = {"{not json", "[1,2]", "{\"texto\": {\"otra\": []}}", "{\"texto\": {\"traducciones\": 5}}",
                           "{\"TEXTO\": {\"traducciones\": [{\"original\": \"Nombre\", \"traducido\": \"Name\"}]}}"};
    for (const char* t : texts) {
        TForm f(nullptr);
        auto* b = new TTestButton(&f, "b", "Nombre", &f);
        // A new component for each text, because one that has built its dictionaries does not
        // parse again.
        TKLngDefi l(nullptr);
        l.SetJsonText(t);
        EXPECT_NO_THROW(l.Translate(&f)) << t;
        EXPECT_TRUE(l.DiccionariosConstruidos()) << t;
        // Even an unusable text leaves the dictionaries built and empty, and Translate then
        // changes nothing and throws nothing.
        EXPECT_TRUE(l.TextoPlano().isEmpty()) << t;
        EXPECT_EQ(b->text(), "Nombre") << t;
    }
}

TEST_F(Translation, ListItemsKeepTheSelection) {
    auto* cmb = new TKsCmbCodigo(&form, &form);
    cmb->Name = "cmbPrioridad";
    cmb->SetItems({"Alta", "Media", "Baja"});
    cmb->SetItemIndex(1);
    auto* rg = new TTestRadioGroup(&form, "rdgTipo");
    rg->SetItems({"Genérica", "Usuario"});
    // Set after SetItems, which would have put it back to -1.
    rg->FItemIndex = 1;
    auto* lupa = new TKPField(&form, &form);  // a list-of-values button's column titles
    lupa->Name = "KPFldResp";
    lupa->Titulos = {"Identificación", "Nombres"};
    lng->SetJsonText(Dict(E("alta", "High") + "," + E("Media", "Medium") + "," + E("Usuario", "User") + "," +
                          E("nombres", "Names")));
    lng->Translate(&form);
    // Items are looked up one by one, so Baja, which has no entry, stays between translated
    // neighbours.
    EXPECT_EQ(cmb->Items(), (QStringList{"High", "Medium", "Baja"}));
    // The selection is kept by position, since the selected text itself changes from Media to
    // Medium.
    EXPECT_EQ(cmb->ItemIndex(), 1);
    EXPECT_EQ(rg->FItems, (QStringList{QString::fromUtf8("Genérica"), "User"}));
    EXPECT_EQ(rg->FItemIndex, 1);  // written back after the list assignment dropped it
    EXPECT_EQ(lupa->Titulos, (QStringList{QString::fromUtf8("Identificación"), "Names"}));
}

TEST_F(Translation, EntryCollectionLabelsAndListsFromTheEtiquetaSection) {
    auto* rg = new TTestRadioGroup(&form, "rdgTipo");
    rg->FCaption = "Tipo";
    rg->SetItems({"G", "U", "X"});
    auto* other = Button("Cerrar");
    TKLngGdControlItem* item = lng->Controles()->Add();
    // Setting a control fills a blank label with the control's name. The test then replaces it
    // with the key to be looked up in the etiqueta section.
    item->SetControl(rg);
    EXPECT_EQ(item->Etiqueta, "rdgTipo");  // the control's name when blank
    item->Etiqueta = "LBL_TIPO";
    // Each line is the key for the item at the same position. OPT_2 has no translation, so the
    // second item keeps its U.
    item->SetStrings({"OPT_1", "OPT_2", "OPT_3", "OPT_4", "OPT_5"});
    TKLngGdControlItem* off = lng->Controles()->Add();
    off->SetControl(other);
    off->Etiqueta = "LBL_CERRAR";
    // Its key does have a translation below, so the unchanged caption shows that the flag alone
    // holds it back.
    off->Activo = false;
    EXPECT_EQ(lng->Controles()->CountActivos(), 1);
    EXPECT_EQ(item->GetDisplayName(), "LBL_TIPO (rdgTipo)");
    lng->SetJsonText(Dict({}, {},
                          E("lbl_tipo", "Kind") + "," + E("OPT_1", "One") + "," + E("OPT_3", "Three") + "," +
                              E("OPT_5", "Five") + "," + E("LBL_CERRAR", "Close")));
    lng->Translate(&form);
    EXPECT_EQ(rg->FCaption, "Kind");
    // Five source lines for three items: only the three existing ones change.
    EXPECT_EQ(rg->FItems, (QStringList{"One", "U", "Three"}));
    EXPECT_EQ(other->text(), "Cerrar");  // its entry is not active
}

TEST_F(Translation, FieldLabelsTextThenCampoAndTheLabelsThatShowThem) {
    TClientDataSet cds(&form);
    cds.FieldDefs.Add("NOM_EMPL", TFieldType::ftString, 40);
    cds.FieldDefs.Add("APE_EMPL", TFieldType::ftString, 40);
    cds.FieldDefs.Add("COD_EMPL", TFieldType::ftInteger);
    cds.CreateDataSet();
    // Nombre has an entry in the texto section and its field name one in campo, so both passes
    // apply to this field. Apellido is found just in texto, and COD_EMPL just in campo.
    cds.FieldByName("NOM_EMPL")->SetDisplayLabel("Nombre");
    cds.FieldByName("APE_EMPL")->SetDisplayLabel("Apellido");
    auto* src = new TDataSource(&form);
    src->SetDataSet(&cds);
    auto* edit = new TDBCmbCodigoBox(&form, &form);
    edit->SetDataSource(src);
    // Lower case with a blank at the end: the field name has to be normalised before it is
    // compared.
    edit->SetDataField("nom_empl ");
    auto* lbl = new TTestLabel(&form, "lblNombre", "Nombre", &form);
    // The buddy is Qt's link from a label to its control. Through it the label is matched to a
    // field and takes that field's label, First name, where its own text alone would give Name.
    lbl->setBuddy(edit);
    auto* lblFree = new TTestLabel(&form, "lblApellido", "Apellido", &form);
    auto* dbedit = new TDBEdit(&form, &form);
    dbedit->SetDataSource(src);
    dbedit->SetDataField("COD_EMPL");
    auto* lblCode = new TTestLabel(&form, "lblCodigo", "Código", &form);
    lblCode->setBuddy(dbedit);
    auto* grid = new TDBGrid(&form, &form);
    grid->SetDataSource(src);
    lng->SetJsonText(Dict(E("Nombre", "Name") + "," + E("Apellido", "Surname"),
                          E("NOM_EMPL", "First name") + "," + E("cod_empl", "Code")));
    lng->Translate(&form);
    EXPECT_EQ(lblCode->text(), "Code");  // through a data-aware edit
    QStringList titles;
    // The grid takes its titles from the fields' display labels, so they change without the grid
    // having columns of its own to translate.
    for (int i = 0; i < grid->Model()->columnCount(); ++i)
        titles << grid->Model()->headerData(i, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{"First name", "Surname", "Code"}));
    EXPECT_EQ(cds.FieldByName("NOM_EMPL")->DisplayLabel(), "First name");  // campo wins over texto
    EXPECT_EQ(cds.FieldByName("APE_EMPL")->DisplayLabel(), "Surname");
    EXPECT_EQ(cds.FieldByName("COD_EMPL")->DisplayLabel(), "Code");
    EXPECT_EQ(lbl->text(), "First name");      // its focus control shows NOM_EMPL
    EXPECT_EQ(lblFree->text(), "Surname");     // plain text only
}

// A form as the forms build it: plain Qt widgets, menus and tab pages with
// no component behind them, inside panels and pages of the form.
TEST_F(Translation, PlainControlsOfTheFormAreReachedWhereverTheyLie) {
    auto* panel = new QWidget(&form);
    auto* aceptar = new QPushButton("&Aceptar", panel);
    aceptar->setToolTip("Acepta los datos");
    auto* etiqueta = new QLabel("Nombre", panel);
    auto* grupo = new QGroupBox("Opciones", panel);
    auto* todos = new QCheckBox("Todos", grupo);
    auto* uno = new QRadioButton("Uno", grupo);
    auto* tabs = new QTabWidget(panel);
    auto* pagina = new QWidget;
    tabs->addTab(pagina, "Programas");
    auto* enPagina = new QPushButton("Salir", pagina);
    auto* barra = new QMenuBar(&form);
    QMenu* archivo = barra->addMenu("Archivo");
    QAction* texto = archivo->addAction("&Texto");
    auto* popup = new QMenu(&form);
    QAction* vista = popup->addAction("Vista Previa");
    auto* grilla = new QTableWidget(2, 2, panel);
    grilla->setHorizontalHeaderLabels({"Campo", "Criterio"});
    lng->SetJsonText(Dict(E("&Aceptar", "&Accept") + "," + E("Acepta los datos", "Accepts the data") + "," +
                          E("Nombre", "Name") + "," + E("Opciones", "Options") + "," + E("Todos", "All") + "," +
                          E("Uno", "One") + "," + E("Programas", "Programs") + "," + E("Salir", "Exit") + "," +
                          E("Archivo", "File") + "," + E("File", "Fichero") + "," + E("&Texto", "&Text") + "," +
                          E("Vista Previa", "Preview") + "," + E("Campo", "Field")));
    lng->Translate(&form);
    EXPECT_EQ(aceptar->text(), "&Accept");
    EXPECT_EQ(aceptar->toolTip(), "Accepts the data");
    EXPECT_EQ(etiqueta->text(), "Name");
    EXPECT_EQ(grupo->title(), "Options");
    EXPECT_EQ(todos->text(), "All");
    EXPECT_EQ(uno->text(), "One");
    EXPECT_EQ(tabs->tabText(0), "Programs");
    EXPECT_EQ(enPagina->text(), "Exit");
    // The menu is translated once: its entry in the bar shows its title.
    EXPECT_EQ(archivo->title(), "File");
    EXPECT_EQ(archivo->menuAction()->text(), "File");
    EXPECT_EQ(texto->text(), "&Text");
    EXPECT_EQ(vista->text(), "Preview");
    EXPECT_EQ(grilla->horizontalHeaderItem(0)->text(), "Field");  // a grid's column titles
    EXPECT_EQ(grilla->horizontalHeaderItem(1)->text(), "Criterio");
    EXPECT_EQ(form.Caption(), "Empleados");
}

// What lies under a form of its own or under another owner's component
// belongs to that one: the walk of this form leaves it alone.
TEST_F(Translation, ControlsOfAnotherFormOrComponentAreLeftToThem) {
    auto* otra = new TForm(nullptr);  // a form of its own, shown inside this one
    otra->setParent(&form);
    auto* deOtra = new QPushButton("Salir", otra);
    auto* ajeno = new TTestButton(nullptr, "ajeno", "Cerrar", &form);
    auto* parte = new QPushButton("Salir", ajeno);
    auto* propio = new QPushButton("Salir", &form);
    lng->SetJsonText(Dict(E("Salir", "Exit") + "," + E("Cerrar", "Close")));
    lng->Translate(&form);
    EXPECT_EQ(deOtra->text(), "Salir");
    EXPECT_EQ(ajeno->text(), "Cerrar");
    EXPECT_EQ(parte->text(), "Salir");
    EXPECT_EQ(propio->text(), "Exit");
}

TEST_F(Translation, EntryCollectionReachesPlainControls) {
    auto* boton = new QPushButton("Cerrar", &form);
    boton->setObjectName("BtnCerrar");
    TKLngGdControlItem* item = lng->Controles()->Add();
    item->SetControlObject(boton);
    EXPECT_EQ(item->Etiqueta, "BtnCerrar");
    EXPECT_EQ(item->GetDisplayName(), "BtnCerrar (BtnCerrar)");
    lng->SetJsonText(Dict({}, {}, E("BTNCERRAR", "Close")));
    lng->Translate(&form);
    EXPECT_EQ(boton->text(), "Close");
}

// Every component's dataset property is visited: the DataSet of a
// list-of-values button reaches a dataset that nothing else on the form shows.
TEST_F(Translation, TheDataSetOfAListOfValuesButtonIsVisited) {
    TClientDataSet buffer(nullptr);
    buffer.FieldDefs.Add("COD_DEPA", TFieldType::ftInteger);
    buffer.CreateDataSet();
    buffer.FieldByName("COD_DEPA")->SetDisplayLabel("Departamento");
    auto* lupa = new TKPField(&form, &form);
    lupa->DataSet = &buffer;
    lng->SetJsonText(Dict(E("Departamento", "Department")));
    lng->Translate(&form);
    EXPECT_EQ(buffer.FieldByName("COD_DEPA")->DisplayLabel(), "Department");
}

// A data module has no captions to visit: the field is reached from the data source through its
// data set.
TEST(KLngDefiDataModule, FieldsOfADataModulesDataSources) {
    TDataModule dm(nullptr);
    auto* cds = new TClientDataSet(&dm);
    cds->FieldDefs.Add("FEC_ALER", TFieldType::ftDate);
    cds->CreateDataSet();
    auto* src = new TDataSource(&dm);
    src->SetDataSet(cds);
    // Made without an owner: what is translated is the component passed to Translate.
    TKLngDefi lng(nullptr);
    lng.SetJsonText(Dict({}, E("fec_aler", "Alert date")));
    lng.Translate(&dm);
    EXPECT_EQ(cds->FieldByName("FEC_ALER")->DisplayLabel(), "Alert date");
}

TEST(KLngDefiCollection, ItemsAndDisplayNames) {
    TKLngDefi lng(nullptr);
    TComponent owner(nullptr, "Frm");
    TComponent ctl(&owner, "edtNombre");
    TKLngGdControlItem* a = lng.Controles()->Add();
    // With neither control nor label the display name falls back to the position in the
    // collection.
    EXPECT_EQ(a->GetDisplayName(), "Control 0");
    // Inserting at the front moves the first entry from position 0 to 1.
    TKLngGdControlItem* b = lng.Controles()->Insert(0);
    EXPECT_EQ(a->Index(), 1);
    b->SetControl(&ctl);
    // The name appears twice because setting the control also filled the blank label with it. Once
    // the label is blank again, the name stands alone.
    EXPECT_EQ(b->GetDisplayName(), "edtNombre (edtNombre)");
    b->Etiqueta = "  ";
    EXPECT_EQ(b->GetDisplayName(), "edtNombre");
    // Owner gives the owner of the control, not the component that holds the collection.
    EXPECT_EQ(b->Owner(), &owner);
    b->Etiqueta = "KEEP";
    // Taking the control away does not clear a label that was set by hand.
    b->SetControl(nullptr);
    EXPECT_EQ(b->Etiqueta, "KEEP");
    // The source now has no control and the label KEEP. The target's label stays empty, which
    // shows that the label is not copied.
    a->Assign(*b);  // copies only the control
    EXPECT_EQ(a->Control(), nullptr);
    EXPECT_TRUE(a->Etiqueta.isEmpty());
    EXPECT_EQ(lng.Controles()->CollectionOwner(), &lng);
    EXPECT_EQ(TKLanguage{"Hola"}.ToJson().value("TRA_DUCC").toString(), "Hola");
}

}  // namespace

#include "test_klngdefi.moc"
