// The notes button: its glyph before and after the notes form, the field
// scope and its value text, and the dataset hooks it installs and gives back.
#include "tests/client/notas/NotasPeer.h"
#include "dataset/DBClient.h"
#include "core/FormatSettings.h"
#include "controls/FrmNotas.h"
#include "controls/KNotas.h"
#include "data/SClientDataSet.h"

namespace {

// The button is set up with a connection, a user and a form name, then clicked. The click opens
// the notes form, AlMostrar acts as the user in it, and the test reads the glyph and the note
// check afterwards.
class KNotasTest : public NotasPeerTest {
protected:
    void SetUp() override {
        NotasPeerTest::SetUp();
        boton = new TKNotas(host.get(), host.get());
        boton->Servidor = conn.get();
        boton->Usuario = "ADMIN";
        boton->Forma = "FrmPrueba";
        boton->TituloForma = "Prueba";
    }
    // Answers the notes form by running `enForma` on it.
    void AlMostrar(const std::function<void(TFrmNotas*)>& enForma) {
        // enForma is copied because the handler runs at a later click, after AlMostrar has
        // returned. It stays in place until another one replaces it.
        r.OnRequest = [this, enForma](const TDialogRequest& q) {
            if (q.kind == TDialogRequest::ModalForm) enForma(static_cast<TFrmNotas*>(q.form));
        };
    }
    TKNotas* boton = nullptr;
};

TEST_F(KNotasTest, GlyphShowsWhetherNotesExistAfterEachClick) {
    EXPECT_EQ(boton->GlyphName(), "NOTAS");
    EXPECT_FALSE(boton->ExistenNotas());
    int clics = 0;
    boton->OnClick = [&](TComponent*) { ++clics; };
    AlMostrar([](TFrmNotas* f) { EXPECT_TRUE(f->QryGnNotas->IsEmpty()); });
    boton->Click();
    EXPECT_EQ(boton->GlyphName(), "NOTAS");
    AlMostrar([](TFrmNotas* f) {
        f->QryGnNotas->Insert();
        f->QryGnNotas->FieldByName("TEM_NOTA")->SetAsString("Primera");
        f->QryGnNotas->Post();
    });
    // This is Qt's own click and the earlier call was the button's Click; each must raise OnClick
    // once, which gives 2.
    boton->click();
    EXPECT_EQ(clics, 2);
    EXPECT_EQ(boton->GlyphName(), "NOTASB");
    EXPECT_TRUE(boton->ExistenNotas());
    // The global form pointer must be empty again once the form has closed.
    EXPECT_EQ(FrmNotas, nullptr);
    // Another user sees the note only once it is general.
    boton->Usuario = "CONSULTA";
    EXPECT_FALSE(boton->ExistenNotas());
    // The change is made directly in the table, so ExistenNotas has to ask the server again to see
    // it.
    sPeer->ExecSql("UPDATE GN_NOTAS SET TIP_ALER = 'G'");
    EXPECT_TRUE(boton->ExistenNotas());
}

TEST_F(KNotasTest, FieldScopeNeedsItsDatasetAndPassesTheValueText) {
    boton->Campo = "COD_EMPL";
    try {
        boton->Click();
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "La propiedad DataSet no ha sido asiganda.");
    }
    // The error comes before any form is shown.
    EXPECT_TRUE(r.Requests().empty());

    TClientDataSet empleados;
    empleados.FieldDefs.Add("COD_EMPL", TFieldType::ftFloat);
    empleados.CreateDataSet();
    // The first row has no value and the second has 1001.5, so First() and Last() switch between
    // the two situations.
    empleados.AppendRecord({QVariant()});
    empleados.AppendRecord({1001.5});
    boton->SetDataSet(&empleados);
    QString caption, tema;
    AlMostrar([&](TFrmNotas* f) {
        caption = f->Caption();
        f->QryGnNotas->Insert();
        tema = f->QryGnNotas->FieldByName("TEM_NOTA")->AsString();
        f->QryGnNotas->FieldByName("TEM_NOTA")->SetAsString("Del empleado");
        f->QryGnNotas->Post();
    });
    empleados.First();
    boton->Click();
    // A null value gives an empty text: the caption ends in the dash and the new note starts
    // without a topic.
    EXPECT_EQ(caption, "Prueba-COD_EMPL-");
    EXPECT_EQ(tema, "");
    empleados.Last();
    boton->Click();
    EXPECT_EQ(caption, "Prueba-COD_EMPL-1001.5");
    EXPECT_EQ(tema, "1001.5");
    EXPECT_EQ(boton->GlyphName(), "NOTASB");
    // Scrolling to the null value leaves the glyph; back to a value without notes clears it.
    sPeer->ExecSql("DELETE FROM GN_NOTAS WHERE CON_CAMP = '1001.5'");
    empleados.First();
    EXPECT_EQ(boton->GlyphName(), "NOTASB");
    empleados.Last();
    EXPECT_EQ(boton->GlyphName(), "NOTAS");
    // The dataset is a local and ends before the button does, so the button must let go of it
    // here.
    boton->SetDataSet(nullptr);
}

TEST_F(KNotasTest, ValueTextFollowsTheFieldType) {
    // The separator is shared by the whole program, so the old one is kept and put back at the
    // end.
    const QChar separador = FormatSettings.DecimalSeparator;
    FormatSettings.DecimalSeparator = QLatin1Char(',');
    // A date at midnight is shown without its time, any other with it. A number uses the separator
    // set above, and a boolean gives an empty text.
    const struct {
        TFieldType tipo;
        QVariant valor;
        QString texto;
    } casos[] = {
        {TFieldType::ftInteger, 42, "42"},
        {TFieldType::ftSmallint, 7, "7"},
        {TFieldType::ftFloat, 2.5, "2,5"},
        {TFieldType::ftDateTime, QDateTime(QDate(2026, 5, 4), QTime(0, 0)), "04/05/2026"},
        {TFieldType::ftDateTime, QDateTime(QDate(2026, 5, 4), QTime(13, 7, 9)), "04/05/2026 13:07:09"},
        {TFieldType::ftString, QStringLiteral("Abc"), "Abc"},
        {TFieldType::ftBoolean, true, ""},
    };
    for (const auto& c : casos) {
        TClientDataSet ds;
        ds.FieldDefs.Add("VALOR", c.tipo, c.tipo == TFieldType::ftString ? 10 : 0);
        ds.CreateDataSet();
        ds.AppendRecord({c.valor});
        TKNotas b(nullptr);
        b.Campo = "VALOR";
        b.SetDataSet(&ds);
        EXPECT_EQ(b.TextoValorCampo(), c.texto) << c.valor.toString().toStdString();
        b.SetDataSet(nullptr);
    }
    FormatSettings.DecimalSeparator = separador;
}

TEST_F(KNotasTest, HooksGiveTheDatasetsBackTheirOwnHandlers) {
    // Two rows give First() and Last() somewhere to move, which is what raises AfterScroll.
    auto nuevo = [](TClientDataSet& ds) {
        ds.FieldDefs.Add("N", TFieldType::ftInteger);
        ds.CreateDataSet();
        ds.AppendRecord({1});
        ds.AppendRecord({2});
    };
    TClientDataSet a, b, c;
    nuevo(a);
    nuevo(b);
    nuevo(c);
    int propiosA = 0, propiosB = 0;
    // Set before the button is attached, so the button's hook has a handler to pass the call on
    // to.
    a.AfterScroll = [&](TDataSet*) { ++propiosA; };
    b.AfterScroll = [&](TDataSet*) { ++propiosB; };

    auto* otro = new TKNotas(nullptr);
    otro->SetDataSet(&a);   // A, B, A: each scroll runs A's handler once
    otro->SetDataSet(&b);
    otro->SetDataSet(&a);
    a.First();
    // If leaving the dataset had not removed the hook, coming back would stack a second one and
    // the handler could run twice.
    EXPECT_EQ(propiosA, 1);
    b.First();
    EXPECT_EQ(propiosB, 1);
    // A dataset without a handler calls none, whatever the previous one had.
    otro->SetDataSet(&c);
    c.First();
    // The button has moved on to c, yet a's own handler still runs and takes the count from 1 to
    // 2.
    a.Last();
    EXPECT_EQ(propiosA, 2);
    // Freed: the dataset has its own handlers back.
    otro->SetDataSet(&a);
    // Deleted while still attached, so the destructor has to restore the handlers.
    delete otro;
    a.First();
    EXPECT_EQ(propiosA, 3);
    // c had no handlers of its own, so both events must be empty again and not hold a leftover
    // hook.
    EXPECT_FALSE(bool(c.AfterScroll));
    EXPECT_FALSE(bool(c.AfterPost));

    // A handler installed over the hook keeps working once the button is gone.
    auto* tercero = new TKNotas(nullptr);
    tercero->SetDataSet(&b);
    // A copy of the hook, called from the new handler below after the button is deleted. It must
    // therefore work without the button and still reach b's own handler.
    const TDataSetNotifyEvent envuelto = b.AfterScroll;
    int encima = 0;
    b.AfterScroll = [&, envuelto](TDataSet* ds) {
        ++encima;
        envuelto(ds);
    };
    delete tercero;
    b.Last();
    EXPECT_EQ(encima, 1);
    // The count goes from 1 to 2: the outer handler called the old hook, and that one ran b's own
    // handler.
    EXPECT_EQ(propiosB, 2);
}

}  // namespace
