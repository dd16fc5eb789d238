// The ancestor's helpers: the component list, the export-detail list, the
// generic remote call, variant arrays, text cuts, layout and enabling, page
// tabs and the option dialog.
#include "tests/client/ancestor/FakeServer.h"
#include "dataset/DBClient.h"
#include "forms/CliAncestro.h"
#include "language/KLngDefi.h"
#include "core/Dialogs.h"
#include <gtest/gtest.h>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

namespace {

// ---- component list ------------------------------------------------------------

struct TCounted : TComponent {
    TCounted(TComponent* owner, const QString& name, int* freed) : TComponent(owner, name), FFreed(freed) {}
    ~TCounted() override { ++*FFreed; }
    int* FFreed;
};

TEST(KListComponents, ItemByNameIgnoresCaseAndBlanksAndSkipsEmptySlots) {
    auto* list = new TKListComponents;
    TComponent form;
    list->Add();  // an empty slot stays empty
    const int i = list->Add();
    list->SetItem(i, new TKLngDefi(&form));
    list->Items(i)->Name = "KLngDefiCorvane";
    const int j = list->Add();
    list->SetItem(j, new TComponent(&form, "MnuParametrosDependInfo"));
    EXPECT_EQ(list->ItemByName("  klngdeficorvane "), list->Items(i));
    EXPECT_EQ(list->ItemByName("MNUPARAMETROSDEPENDINFO"), list->Items(j));
    EXPECT_EQ(list->ItemByName("Otro"), nullptr);
    EXPECT_TRUE(list->ItemIs<TKLngDefi>(" KLNGDEFICORVANE"));
    EXPECT_FALSE(list->ItemIs<TKLngDefi>("MnuParametrosDependInfo"));
    EXPECT_TRUE(list->ItemIs<TKLngDefi>(i));
    EXPECT_FALSE(list->ItemIs<TKLngDefi>(0));   // the empty slot
    EXPECT_FALSE(list->ItemIs<TKLngDefi>(99));  // out of range
    delete list;  // frees its entries, which leave their owner
    EXPECT_EQ(form.ComponentCount(), 0);
}

TEST(KListComponents, FreesPresentEntriesLastFirst) {
    int freed = 0;
    {
        TKListComponents list;
        for (int k = 0; k < 3; ++k) list.SetItem(list.Add(), new TCounted(nullptr, QString::number(k), &freed));
        list.Add();
        TComponent* gone = list.Items(1);
        list.Extract(gone);
        delete gone;
        EXPECT_EQ(freed, 1);
    }
    EXPECT_EQ(freed, 3);
}

// ---- export-detail list ----------------------------------------------------------

TEST(KDatasetToExportList, AddsEachDatasetOnceWithTrimmedTexts) {
    TClientDataSet a, b;
    a.SetCommandText("  SELECT * FROM BI_EMPLE \r\n");
    TKDatasetToExportList list;
    EXPECT_EQ(list.Add(&a, "  Empleados "), 0);
    EXPECT_EQ(list.Add(&b, "Aspirantes"), 1);
    EXPECT_EQ(list.Add(&a, "Otra vez"), 0);  // already listed
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(0).FTitulo, "Empleados");
    EXPECT_EQ(list.Items(0).FSQLInicial, "SELECT * FROM BI_EMPLE");
    EXPECT_EQ(list.IndexOf(&b), 1);
    EXPECT_EQ(list.IndexOf(nullptr), -1);
    EXPECT_EQ(list.Titulos({" Resumen ", "   ", ""}), (QStringList{"Resumen", "Empleados", "Aspirantes"}));
}

TEST(KDatasetToExportList, GlobalListCreatedOnFirstUse) {
    TClientDataSet a;
    TFrmCliAncestro::ExportarConDetalle_Eliminar(&a);  // nothing listed yet: no effect
    TFrmCliAncestro::ExportarConDetalle_Agregar(&a, "Uno");
    ASSERT_NE(gKDatasetToExportList, nullptr);
    EXPECT_EQ(gKDatasetToExportList->IndexOf(&a), 0);
    TFrmCliAncestro::ExportarConDetalle_Eliminar(&a);
    EXPECT_EQ(gKDatasetToExportList->IndexOf(&a), -1);
}

// ---- generic remote call -----------------------------------------------------------

TEST(ExecRemoteFunctionTS, RequestAndAnswerLayout) {
    struct Case {
        const char* name;
        QVariant dataIn;
        QVariant answer;
        QVariantList request;
        QString error;
        QVariantList dataOut;
    } cases[] = {
        {"no input", Unassigned(), QVariantList{"ok"}, {"Fn"}, "ok", {}},
        {"empty input", QVariantList{}, QVariantList{""}, {"Fn"}, "", {}},
        {"scalar input", 7, QVariantList{}, {"Fn"}, "", {}},
        {"input", QVariantList{1, "a", Null()}, QVariantList{"", 10, "x"}, {"Fn", 1, "a", Null()}, "", {10, "x"}},
        {"no answer", QVariantList{1}, Unassigned(), {"Fn", 1}, "", {}},
    };
    for (const auto& c : cases) {
        TFakeServer server;
        server.genericAnswer = c.answer;
        server.genericResult = 4;
        QVariant out = "stale";
        QString err = "stale";
        EXPECT_EQ(TFrmCliAncestro::ExecRemoteFunctionTS(&server, "Fn", c.dataIn, out, err), 4) << c.name;
        ASSERT_EQ(server.lastArgs.size(), 2) << c.name;
        EXPECT_EQ(server.lastArgs[0].toList(), c.request) << c.name;
        EXPECT_EQ(err, c.error) << c.name;
        EXPECT_TRUE(VarIsArray(out)) << c.name;
        EXPECT_EQ(out.toList(), c.dataOut) << c.name;
    }
}

TEST(ExecRemoteFunctionTS, FailureGivesOneAndTheCallText) {
    TFakeServer server;
    server.genericThrows = [] { throw EDatabaseError("sin conexión"); };
    QVariant out;
    QString err;
    EXPECT_EQ(TFrmCliAncestro::ExecRemoteFunctionTS(&server, "It's", QVariantList{1}, out, err), 1);
    EXPECT_EQ(err, QString::fromUtf8("Error al llamar la función remota 'It''s'\r\nError: sin conexión"));
    EXPECT_TRUE(VarIsEmpty(out));
    EXPECT_EQ(TFrmCliAncestro::ExecRemoteFunction(nullptr, "F", {}, out, err), 1);
    EXPECT_TRUE(err.startsWith(QString::fromUtf8("Error al llamar la función remota 'F'\r\nError: ")));
}

// ---- variant arrays and text cuts --------------------------------------------------

TEST(ValOfVarArray, ElementDefaultOrUnassigned) {
    const QVariant arr = QVariantList{10, Null(), Unassigned(), "x"};
    struct Case {
        QVariant value;
        int index;
        QVariant def;
        QVariant expected;
    } cases[] = {
        {arr, 0, 5, 10},          {arr, 3, 5, "x"},         {arr, 4, 5, 5},  // past the upper bound
        {arr, 1, 5, 5},           {arr, 2, 5, 5},           {arr, -1, 5, 5},
        {arr, 9, Null(), Unassigned()}, {arr, 9, Unassigned(), Unassigned()},
        {QVariant(3), 0, "d", "d"},   // not an array
    };
    for (const auto& c : cases) {
        const QVariant r = TFrmCliAncestro::ValOfVarArray(c.value, c.index, c.def);
        EXPECT_EQ(r, c.expected) << c.index;
        EXPECT_EQ(r.isValid(), c.expected.isValid()) << c.index;
    }
    EXPECT_TRUE(VarIsEmpty(TFrmCliAncestro::ValOfVarArray(arr, 7)));
}

TEST(CopyFromTo, CutsBetweenMarkers) {
    const QString s = "abc<ini>medio<fin>resto<fin>";
    struct Case {
        const char* a;
        const char* b;
        bool include;
        const char* expected;
    } cases[] = {
        {"[BOF]", "[EOF]", true, "abc<ini>medio<fin>resto<fin>"},
        {"[BOF]", "[EOF]", false, "abc<ini>medio<fin>resto<fin>"},
        {"<ini>", "<fin>", true, "<ini>medio<fin>"},
        {"<ini>", "<fin>", false, "medio"},
        {"[BOF]", "<ini>", false, "abc"},
        {"[BOF]", "<ini>", true, "abc<ini>"},
        {"<fin>", "[EOF]", false, "resto<fin>"},
        {"<fin>", "<fin>", false, ""},        // B's first occurrence is A's own
        {"<fin>", "<fin>", true, "<fin>"},
        {"medio", "<ini>", false, ""},      // B before A
        {"<ini>", "resto", true, "<ini>medio<fin>resto"},
        {"<no>", "<fin>", false, ""},
        {"<ini>", "<no>", false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TFrmCliAncestro::CopyFromTo(s, c.a, c.b, c.include), QString(c.expected))
            << c.a << " " << c.b << " " << c.include;
}

// ---- layout, enabling and page tabs --------------------------------------------------

TEST(CenterControl, HalvesRoundTowardsZero) {
    QWidget parent;
    parent.resize(201, 101);
    QWidget child(&parent);
    child.setGeometry(3, 7, 51, 21);
    TFrmCliAncestro::CenterControl(&child, &parent, false);
    EXPECT_EQ(child.pos(), QPoint(100 - 25, 7));
    TFrmCliAncestro::CenterControl(&child, &parent, true);
    EXPECT_EQ(child.pos(), QPoint(75, 50 - 10));
}

TEST(PropagateEnable, ChildrenFollowAndColoursUnlessNone) {
    QWidget panel;
    auto* edit = new QLineEdit(&panel);
    auto* inner = new QGroupBox(&panel);
    auto* deep = new QLineEdit(inner);
    deep->setEnabled(true);
    TFrmCliAncestro::PropagateEnable(&panel, false, Qt::white, Qt::gray);
    for (QWidget* w : {static_cast<QWidget*>(&panel), static_cast<QWidget*>(edit), static_cast<QWidget*>(inner),
                       static_cast<QWidget*>(deep)})
        EXPECT_FALSE(w->isEnabled());
    EXPECT_EQ(deep->palette().color(QPalette::Base), QColor(Qt::gray));
    TFrmCliAncestro::PropagateEnable({edit, inner}, true, QColor(), Qt::gray);  // clNone: colour kept
    EXPECT_TRUE(edit->testAttribute(Qt::WA_ForceDisabled) == false);
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(Qt::gray));
    panel.setEnabled(true);
    EXPECT_TRUE(deep->isEnabled());
}

TEST(SetPageControlTab, HidesTabsAndSelects) {
    QTabWidget pc;
    for (int i = 0; i < 3; ++i) pc.addTab(new QWidget, QString("P%1").arg(i));
    auto tabs = [&] {
        QString v;
        for (int i = 0; i < 3; ++i) v += pc.tabBar()->isTabVisible(i) ? '1' : '0';
        return v;
    };
    struct Case {
        int page;
        bool activeVisible, hideTabs;
        int current;
        const char* visible;
        bool barShown;
    } cases[] = {
        {2, true, true, 2, "001", true},    // every tab hidden, then the active one shown
        {7, false, false, 2, "000", false}, // out of range: stays, its tab hidden
        {0, true, false, 0, "100", true},
        {1, true, false, 1, "110", true},
        {0, false, false, 0, "010", true},  // the active tab hidden while another shows
        {1, false, true, 1, "000", false},  // under HideTabs as well
    };
    for (const Case& c : cases) {
        TFrmCliAncestro::SetPageControlTab(&pc, c.page, c.activeVisible, c.hideTabs);
        EXPECT_EQ(pc.currentIndex(), c.current) << c.page << c.activeVisible << c.hideTabs;
        EXPECT_EQ(tabs(), QString(c.visible)) << c.page << c.activeVisible << c.hideTabs;
        EXPECT_EQ(!pc.tabBar()->isHidden(), c.barShown) << c.page << c.activeVisible << c.hideTabs;
    }
}

// From every tab showing and the second page current: an index out of range
// under HideTabs selects nothing, and the current page's tab follows
// ActivePageTabVisible.
TEST(SetPageControlTab, OutOfRangeUnderHideTabsKeepsTheCurrentPage) {
    struct Case {
        int page;
        bool activeVisible;
        const char* visible;
    } cases[] = {{7, true, "010"}, {-1, true, "010"}, {3, false, "000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.page << " " << c.activeVisible);
        QTabWidget pc;
        for (int i = 0; i < 3; ++i) pc.addTab(new QWidget, QString("P%1").arg(i));
        pc.setCurrentIndex(1);
        TFrmCliAncestro::SetPageControlTab(&pc, c.page, c.activeVisible, true);
        EXPECT_EQ(pc.currentIndex(), 1);
        QString v;
        for (int i = 0; i < 3; ++i) v += pc.tabBar()->isTabVisible(i) ? '1' : '0';
        EXPECT_EQ(v, QString(c.visible));
    }
}

// ---- option dialog -------------------------------------------------------------------

TEST(InputOptionSelect, ChosenIndexOrMinusOne) {
    TFrmCliAncestro form(nullptr);
    struct Case {
        int defaultIndex;
        int press;       // radio to check, -1 none
        bool ok;
        int expected;
    } cases[] = {{1, -1, true, 1}, {-1, 2, true, 2}, {0, 2, false, -1}, {5, -1, true, -1}};
    for (const auto& c : cases) {
        TRecordingResponder responder;
        QString group, caption;
        QStringList options, buttons;
        int checkedAtShow = -2;
        responder.OnRequest = [&](const TDialogRequest& req) {
            ASSERT_EQ(req.kind, TDialogRequest::ModalForm);
            TForm* dlg = req.form;
            EXPECT_EQ(dlg->Name, "dlgInputSelect");
            caption = dlg->Caption();
            auto* rg = dlg->findChild<QGroupBox*>("rdgTipSele");
            ASSERT_NE(rg, nullptr);
            group = rg->title();
            const auto radios = rg->findChildren<QRadioButton*>();
            checkedAtShow = -1;
            for (int i = 0; i < radios.size(); ++i) {
                options << radios[i]->text();
                if (radios[i]->isChecked()) checkedAtShow = i;
            }
            if (c.press >= 0) radios[c.press]->setChecked(true);
            auto* ok = dlg->findChild<QPushButton*>("btnOk");
            auto* cancel = dlg->findChild<QPushButton*>("btnCancel");
            buttons << ok->text() << cancel->text();
            EXPECT_TRUE(ok->isDefault());
            (c.ok ? ok : cancel)->click();
        };
        EXPECT_EQ(form.InputOptionSelect("  Tipo de archivo ", {" Texto ", "XML", "PDF"}, c.defaultIndex), c.expected);
        EXPECT_EQ(caption, "Tipo de archivo");
        EXPECT_EQ(group, QString::fromUtf8("Seleccione una opción"));
        EXPECT_EQ(options, (QStringList{"Texto", "XML", "PDF"}));
        EXPECT_EQ(buttons, (QStringList{"Aceptar", "Cancelar"}));
        EXPECT_EQ(checkedAtShow, c.defaultIndex >= 0 && c.defaultIndex < 3 ? c.defaultIndex : -1);
    }
    TRecordingResponder responder;
    responder.OnRequest = [](const TDialogRequest& req) {
        EXPECT_EQ(req.form->findChild<QGroupBox*>("rdgTipSele")->title(), "Formato");
    };
    responder.Push(mrCancel);
    EXPECT_EQ(form.InputOptionSelect("X", {"a"}, 0, " Formato "), -1);
}

}  // namespace
