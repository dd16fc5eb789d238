/*
 * Sends deltas through the peer server's ApplyUpdates and then reads the tables directly from the
 * peer database, so results are judged by what was stored and not by the server's reply alone. A
 * delta is a field list plus rows of old and new values in that field order; the fixture's helpers
 * build such rows for GN_EMPRE. Old values locate a row and new ones change it. The third argument
 * is the number of errors tolerated, with -1 for no limit. Expectations rely on companies 1 to 3
 * being present at the start.
 */
#include "core/Exceptions.h"
#include "tests/peers/appserver/PeerConnection.h"
#include "core/Variant.h"

namespace {

// key marks a field that identifies the row; a delta in which no field carries it is refused as a
// whole.
TFieldMeta F(const char* name, TFieldType t, bool key = false) {
    TFieldMeta f;
    f.name = name;
    f.type = t;
    f.key = key;
    return f;
}

// Wraps the code as a short, to match the ftSmallint type declared for the company field.
QVariant S(int v) { return QVariant::fromValue(short(v)); }

// Delta rows over the company provider's fields: code, name, and a computed
// field that is not a column of the table.
class ApplyUpdatesTest : public PeerTest {
protected:
    // The order set here, code, name, computed field, is the order of the values in the row
    // helpers below.
    TDelta Delta() {
        TDelta d;
        d.fields = {F("COD_EMPR", TFieldType::ftSmallint, true), F("NOM_EMPR", TFieldType::ftString),
                    F("DTF_CALC", TFieldType::ftString)};
        return d;
    }
    // An insert has no old values. The text for the computed field has no column to go to, so the
    // insert succeeds only if the server leaves that field out.
    static TDeltaRow Insert(int code, const QString& name) {
        return {TDeltaRow::Insert, {}, {S(code), name, QString("ignored")}};
    }
    // Unassigned in the new values means unchanged, which differs from Null, a real value. The old
    // name is deliberately not the stored one, so the update works only if rows are located by key
    // and not by all old values.
    static TDeltaRow Modify(int oldCode, const QVariant& newCode, const QVariant& newName) {
        return {TDeltaRow::Modify, {S(oldCode), QString("whatever"), Null()}, {newCode, newName, Unassigned()}};
    }
    static TDeltaRow Delete(int code) { return {TDeltaRow::Delete, {S(code), QString("x"), Null()}, {}}; }
    // Gives an invalid QVariant when the code does not exist, which the tests use as proof that a
    // row is absent.
    QVariant Name(int code) { return peer.QueryValue("SELECT NOM_EMPR FROM GN_EMPRE WHERE COD_EMPR = ?", {code}); }
    int Count() { return peer.QueryValue("SELECT COUNT(*) FROM GN_EMPRE").toInt(); }
};

}  // namespace

TEST_F(ApplyUpdatesTest, InsertModifyDeleteLocatedByOldKey) {
    TDelta d = Delta();
    // The third row changes the key itself: it must be found under 3 and saved as 30, with the
    // name untouched because that value is Unassigned.
    d.rows = {Insert(10, "Nueva"), Modify(2, Unassigned(), QString("Andina S.A.")), Modify(3, S(30), Unassigned()),
              Delete(1)};
    const auto errors = Server().ApplyUpdates("DtsGnEmpre", d, -1);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0].message.toStdString());
    EXPECT_EQ(Name(10), QVariant(QString("Nueva")));
    EXPECT_EQ(Name(2), QVariant(QString("Andina S.A.")));
    EXPECT_EQ(Name(30), QVariant(QString("Pacifico Talento S.A.S.")));  // key changed, name kept
    EXPECT_FALSE(Name(3).isValid());
    EXPECT_FALSE(Name(1).isValid());
    // A modify that changes nothing of the table is no error.
    d.rows = {{TDeltaRow::Modify, {S(2), QString(), Null()}, {Unassigned(), Unassigned(), QString("calc")}}};
    EXPECT_TRUE(Server().ApplyUpdates("DtsGnEmpre", d, -1).empty());
}

TEST_F(ApplyUpdatesTest, RejectedRowsComeBackWithTheDatabaseText) {
    TDelta d = Delta();
    // Good and bad rows are mixed so that the reported positions can be checked: the errors must
    // carry 0, 2 and 3, the indexes in the delta, and not a running count of errors.
    d.rows = {Modify(99, Unassigned(), QString("ghost")),  // no such row
              Insert(11, "Once"),
              Insert(2, "Duplicada"),                      // key taken
              Delete(98)};                                 // no such row
    const auto errors = Server().ApplyUpdates("DtsGnEmpre", d, -1);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0].row, 0);
    EXPECT_EQ(errors[0].message, "Record not found or changed by another user");
    // No stored row exists for code 99, so there are no current values to give back; for the
    // duplicate key below there are.
    EXPECT_TRUE(errors[0].current.isEmpty());
    EXPECT_EQ(errors[1].row, 2);
    EXPECT_TRUE(errors[1].message.contains("UNIQUE", Qt::CaseInsensitive)) << errors[1].message.toStdString();
    ASSERT_EQ(errors[1].current.size(), 3);  // the row the database has
    EXPECT_EQ(errors[1].current[1], QVariant(QString("Andina de Personal Ltda.")));
    EXPECT_EQ(errors[2].row, 3);
    // No limit: the good row stays.
    EXPECT_EQ(Name(11), QVariant(QString("Once")));
}

// The limit is the number of errors still accepted: with 1, a single bad row leaves the good one
// stored, while a second undoes it. The error that breaks the limit is reported as well, so both
// come back in that case.
TEST_F(ApplyUpdatesTest, MoreErrorsThanAllowedRollsEverythingBack) {
    struct Case {
        int maxErrors;
        int badRows;
        bool kept;
    } cases[] = {
        {0, 1, false},
        {1, 1, true},
        {1, 2, false},
        {-1, 2, true},
    };
    // Each case takes a new code, from 41 on, so a row kept by an earlier case cannot cause a
    // duplicate key.
    int code = 40;
    for (const Case& c : cases) {
        TDelta d = Delta();
        const int good = ++code;
        // The good row goes first, so it has already been applied when the errors occur and its
        // absence afterwards proves a rollback.
        d.rows.push_back(Insert(good, "Buena"));
        for (int i = 0; i < c.badRows; ++i) d.rows.push_back(Delete(90 + i));
        const auto errors = Server().ApplyUpdates("DtsGnEmpre", d, c.maxErrors);
        EXPECT_EQ(int(errors.size()), c.maxErrors == 1 && c.badRows == 2 ? 2 : c.badRows) << c.maxErrors;
        EXPECT_EQ(Name(good).isValid(), c.kept) << c.maxErrors << "/" << c.badRows;
    }
    // The database is usable after a rolled-back apply.
    TDelta d = Delta();
    d.rows = {Insert(60, "Final")};
    EXPECT_TRUE(Server().ApplyUpdates("DtsGnEmpre", d, 0).empty());
    EXPECT_EQ(Name(60), QVariant(QString("Final")));
}

// Without a key no row can be located, so the whole call throws instead of returning row errors,
// and the count of 3 shows that nothing was deleted.
TEST_F(ApplyUpdatesTest, DeltaWithoutTheKeyIsRefused) {
    TDelta d;
    d.fields = {F("NOM_EMPR", TFieldType::ftString)};
    d.rows = {{TDeltaRow::Delete, {QString("Corvane Servicios S.A.")}, {}}};
    EXPECT_THROW(Server().ApplyUpdates("DtsGnEmpre", d, -1), EDatabaseError);
    EXPECT_EQ(Count(), 3);
}

// Both rows share COD_USUA and differ only in COD_EMPR. Locating by the first key field alone
// would also delete the row just inserted; the remaining "2" shows that both fields are used.
TEST_F(ApplyUpdatesTest, CompositeKeyProvider) {
    TDelta d;
    d.fields = {F("COD_USUA", TFieldType::ftString, true), F("COD_EMPR", TFieldType::ftSmallint, true)};
    d.rows = {{TDeltaRow::Insert, {}, {QString("MENU"), S(2)}},
              {TDeltaRow::Delete, {QString("MENU"), S(1)}, {}}};
    EXPECT_TRUE(Server().ApplyUpdates("DtsPGnUempr", d, 0).empty());
    EXPECT_EQ(peer.QueryValue("SELECT GROUP_CONCAT(COD_EMPR) FROM GN_UEMPR WHERE COD_USUA = 'MENU'"),
              QVariant(QString("2")));
}

TEST_F(ApplyUpdatesTest, FixedCharValuesAreStoredWithoutThePadding) {
    using T = TFieldType;
    const TDataPacket p = Server().GetRecords(
        "SPrvdrGnAsudk", {{"P_COD_EMPR", 1, T::ftSmallint}, {"P_COD_USUA", QString("ADMIN"), T::ftString}}, {});
    ASSERT_EQ(p.rows.size(), 1u);
    int user = -1, docu = -1;
    for (size_t i = 0; i < p.fields.size(); ++i) {
        if (p.fields[i].name == "COD_USUA") user = int(i);
        if (p.fields[i].name == "USU_DOCU") docu = int(i);
    }
    ASSERT_GE(user, 0);
    EXPECT_EQ(p.fields[size_t(user)].type, T::ftFixedChar);
    EXPECT_EQ(p.rows[0][user], QVariant(QString("ADMIN   ")));  // as the database pads CHAR(8)

    // The old values go back exactly as fetched, padding included. The new user has two trailing
    // blanks to fill eight characters, and the table must end up with ADMIN2 without them.
    TDelta d;
    d.fields = p.fields;
    QVariantList changed(p.fields.size());  // all Unassigned: unchanged
    changed[docu] = QString("dw_otro");
    changed[user] = QString("ADMIN2  ");
    d.rows = {{TDeltaRow::Modify, p.rows[0], changed}};
    EXPECT_TRUE(Server().ApplyUpdates("SPrvdrGnAsudk", d, 0).empty());
    // Looks the row up by company and RMT_ASOC because the user code itself has changed.
    EXPECT_EQ(peer.QueryRow("SELECT COD_USUA, USU_DOCU FROM GN_ASUDK WHERE COD_EMPR = 1 AND RMT_ASOC = 1"),
              (QVariantList{QString("ADMIN2"), QString("dw_otro")}));
}
