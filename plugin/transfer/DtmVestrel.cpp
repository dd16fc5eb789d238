#include "transfer/DtmVestrel.h"

#include "remote/DCOMConnection.h"
#include "remote/RemoteServer.h"
#include "data/SClientDataSet.h"
#include "data/SDataSource.h"

#include <QDateTime>
#include <QRegularExpression>

// The constructor does not set this pointer; the code that creates the module has to. The
// destructor clears it.
TDtmVestrel* DtmVestrel = nullptr;

namespace {

using T = TFieldType;

// Declares a parameter in advance, so that later code can reach it through ParamByName before the
// dataset is opened.
void AddParam(SClientDataSet* ds, T type, const QString& name) {
    ds->Params.CreateParam(type, name);
}

// A key column name that may stand in a statement and in a parameter name.
bool IsPlainIdentifier(const QString& name) {
    // Column names are joined into the statement text because SQL cannot bind an identifier as a
    // parameter. COD_EMPL passes; an empty name, 1COD and COD EMPL do not. The expression is
    // static, so it is compiled once.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

// Removes trailing padding only. A leading blank stays, and IsPlainIdentifier then refuses the
// name.
QString TrimRight(QString s) {
    while (!s.isEmpty() && s.back().isSpace()) s.chop(1);
    return s;
}

// The text of a field, "" when null.
QString FieldText(TDataSet* ds, const QString& name) {
    // Null and empty text become the same here. Code that must tell them apart, such as the GUID
    // test in IdentifyOwner, reads Value() itself.
    const QVariant v = ds->FieldByName(name)->Value();
    return VarIsClear(v) ? QString() : v.toString();
}

}  // namespace

TDtmVestrel::TDtmVestrel(TComponent* owner) : TDataModule(owner) {
    Name = QStringLiteral("DtmVestrel");

    // The second argument is the name of the provider on the application server, so it must match
    // the server's spelling exactly and cannot be tidied up on this side alone.
    SClntDtStVestrel = NewDataSet(QStringLiteral("SClntDtStVestrel"), QStringLiteral("SPrvdrVestrel"));
    AddParam(SClntDtStVestrel, T::ftSmallint, QStringLiteral("P_COD_EMPR"));
    AddParam(SClntDtStVestrel, T::ftString, QStringLiteral("P_COD_USUA"));

    SClntDtStGnInfoEmpty = NewDataSet(QStringLiteral("SClntDtStGnInfoEmpty"), QStringLiteral("SPrvdrGnInfoEmpty"));
    SClntDtStGnInfoEmpty->SQL().BeginUpdate();
    SClntDtStGnInfoEmpty->SQL().Add(QStringLiteral("Select  cod_empr, cod_empl"));
    SClntDtStGnInfoEmpty->SQL().Add(QStringLiteral("from    bi_emple"));
    // The condition is never true, so opening this dataset yields its two columns and no rows.
    SClntDtStGnInfoEmpty->SQL().Add(QStringLiteral("where 1 = 0"));
    SClntDtStGnInfoEmpty->SQL().EndUpdate();

    SClntDtStGnAdjun = NewDataSet(QStringLiteral("SClntDtStGnAdjun"), QStringLiteral("SPrvdrGnAdjun"));
    AddParam(SClntDtStGnAdjun, T::ftSmallint, QStringLiteral("P_COD_EMPR"));
    AddParam(SClntDtStGnAdjun, T::ftString, QStringLiteral("P_COD_PROG"));

    SClntDtStGnWebse = NewDataSet(QStringLiteral("SClntDtStGnWebse"), QStringLiteral("SPrvdrGnWebse"));
    AddParam(SClntDtStGnWebse, T::ftSmallint, QStringLiteral("P_COD_EMPR"));
    AddParam(SClntDtStGnWebse, T::ftString, QStringLiteral("P_TIP_SERV"));

    SClntDtStGnRadju = NewDataSet(QStringLiteral("SClntDtStGnRadju"), QStringLiteral("SPrvdrGnRadju"));
    AddParam(SClntDtStGnRadju, T::ftSmallint, QStringLiteral("P_COD_EMPR"));
    AddParam(SClntDtStGnRadju, T::ftInteger, QStringLiteral("P_RAD_CONT"));

    // No parameters are declared for the scratch dataset because its statement changes with each
    // use. SetTemporalParams works on the list the dataset holds once its SQL has been set.
    SClntDtSTemporal = NewDataSet(QStringLiteral("SClntDtSTemporal"), QStringLiteral("DtsPTemporal"));

    SClntDtStGnVkeys = NewDataSet(QStringLiteral("SClntDtStGnVkeys"), QStringLiteral("SPrvdrGnVKeys"));
    AddParam(SClntDtStGnVkeys, T::ftString, QStringLiteral("P_TABLE_NAME"));

    SClntDtStBiEmpdo = NewDataSet(QStringLiteral("SClntDtStBiEmpdo"), QStringLiteral("SPrvdrBiEmpdo"));
    // The data source lets bound controls follow SClntDtStBiEmpdo, which therefore has to exist
    // before this point.
    SDtSrcBiEmpdo = new SDataSource(this);
    SDtSrcBiEmpdo->Name = QStringLiteral("SDtSrcBiEmpdo");
    SDtSrcBiEmpdo->SetDataSet(SClntDtStBiEmpdo);

    SClntDtStInfoAdjuntos = NewDataSet(QStringLiteral("SClntDtStInfoAdjuntos"), QStringLiteral("SPrvdrInfoAdjuntos"));
    AddParam(SClntDtStInfoAdjuntos, T::ftSmallint, QStringLiteral("P_COD_EMPR"));
    AddParam(SClntDtStInfoAdjuntos, T::ftString, QStringLiteral("P_COD_USUA"));

    SClntInfoIndexados = NewDataSet(QStringLiteral("SClntInfoIndexados"), QStringLiteral("SPrvdrInfoIndexados"));
    AddParam(SClntInfoIndexados, T::ftString, QStringLiteral("P_COD_USUA"));
    AddParam(SClntInfoIndexados, T::ftFloat, QStringLiteral("P_KEY_INDX"));
    AddParam(SClntInfoIndexados, T::ftSmallint, QStringLiteral("P_COD_EMPR"));

    SClntDtStGnGrsel = NewDataSet(QStringLiteral("SClntDtStGnGrsel"), QStringLiteral("SPrvdrGnGrsel"));
    AddParam(SClntDtStGnGrsel, T::ftInteger, QStringLiteral("P_COD_EMPR"));
    AddParam(SClntDtStGnGrsel, T::ftString, QStringLiteral("P_COD_USUA"));

    SClntDtStGnReqpe = NewDataSet(QStringLiteral("SClntDtStGnReqpe"), QStringLiteral("SPrvdrSlReqpe"));
    AddParam(SClntDtStGnReqpe, T::ftInteger, QStringLiteral("P_COD_EMPR"));
    AddParam(SClntDtStGnReqpe, T::ftString, QStringLiteral("P_COD_GRSE"));
    AddParam(SClntDtStGnReqpe, T::ftString, QStringLiteral("P_COD_USUA"));

    SClntDtStSlIncoa = NewDataSet(QStringLiteral("SClntDtStSlIncoa"), QStringLiteral("SPrvdrSlIncoa"));
    AddParam(SClntDtStSlIncoa, T::ftInteger, QStringLiteral("P_COD_EMPR"));
    AddParam(SClntDtStSlIncoa, T::ftString, QStringLiteral("P_COD_GRSE"));
    AddParam(SClntDtStSlIncoa, T::ftString, QStringLiteral("P_COD_REQS"));

    SClntDtStGnRpUsg = NewDataSet(QStringLiteral("SClntDtStGnRpUsg"), QStringLiteral("SPrvdrGnRpUsg"));

    SClntDtStNmTeent = NewDataSet(QStringLiteral("SClntDtStNmTeent"), QStringLiteral("SPrvdrNmTeent"));
    AddParam(SClntDtStNmTeent, T::ftSmallint, QStringLiteral("P_COD_EMPR"));

    SClntDtStNmPteen = NewDataSet(QStringLiteral("SClntDtStNmPteen"), QStringLiteral("SPrvdrNmPteen"));
    AddParam(SClntDtStNmPteen, T::ftSmallint, QStringLiteral("P_COD_EMPR"));

    SClntDtStGnAdjunTipos = NewDataSet(QStringLiteral("SClntDtStGnAdjunTipos"), QStringLiteral("SPrvdrGnAdjunTipos"));
    AddParam(SClntDtStGnAdjunTipos, T::ftSmallint, QStringLiteral("P_COD_EMPR"));
    AddParam(SClntDtStGnAdjunTipos, T::ftSmallint, QStringLiteral("P_IDE_EVEN"));

    SClntBiDocum = NewDataSet(QStringLiteral("SClntBiDocum"), QStringLiteral("SPrvdrBiDocum"));
    AddParam(SClntBiDocum, T::ftSmallint, QStringLiteral("P_COD_EMPR"));

    SClntNmDdtee = NewDataSet(QStringLiteral("SClntNmDdtee"), QStringLiteral("SPrvidrNmDdtee"));
    AddParam(SClntNmDdtee, T::ftSmallint, QStringLiteral("P_COD_EMPR"));
}

TDtmVestrel::~TDtmVestrel() {
    // The test matters when a second instance is destroyed: the global pointer then still names
    // the first one and must stay.
    if (DtmVestrel == this) DtmVestrel = nullptr;
}

// Making the module the owner does two jobs: the dataset is freed with the module, and the loops
// over Components() in SetRemoteServer and SetAppServer can find it. The dataset has no connection
// yet when it is returned.
SClientDataSet* TDtmVestrel::NewDataSet(const QString& name, const QString& provider) {
    auto* ds = new SClientDataSet(this);
    ds->Name = name;
    ds->ProviderName = provider;
    return ds;
}

// Reaches the datasets that exist at the time of the call; one created afterwards would need the
// connection set again. The pointer is also kept for Servidor, and the module does not delete it.
void TDtmVestrel::SetRemoteServer(TDCOMConnection* connection) {
    FConnection = connection;
    for (TComponent* c : Components())
        if (auto* ds = dynamic_cast<SClientDataSet*>(c)) ds->SetRemoteServer(connection);
}

// Works like SetRemoteServer, but with a server interface given directly. Once it is set to a
// non-null value, Servidor prefers it to the connection.
void TDtmVestrel::SetAppServer(IAppServer* server) {
    FAppServer = server;
    for (TComponent* c : Components())
        if (auto* ds = dynamic_cast<SClientDataSet*>(c)) ds->SetAppServer(server);
}

// Picks the target for direct calls: the interface set by SetAppServer first, then the one of the
// connection. With neither it throws, which EjecutarSQL turns into a false result.
IAppServer& TDtmVestrel::Servidor() {
    if (FAppServer) return *FAppServer;
    if (!FConnection) throw Exception(QStringLiteral("No hay conexión con el servidor de aplicaciones"));
    return FConnection->AppServer();
}

// Pads a line with blanks up to kAnchoLinea. Longer text is kept whole, because leftJustified cuts
// only when asked to.
QString TDtmVestrel::Linea(const QString& text) {
    return text.leftJustified(kAnchoLinea, QLatin1Char(' '));
}

QString TDtmVestrel::QuoteIdentifier(const QString& name) {
    QString s = name;
    // A quote inside the name is doubled, so A"B becomes "A""B" and cannot end the identifier
    // early. Quoting makes the name case sensitive in standard SQL, so callers must pass the
    // spelling the database uses.
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// ------------------------------------------------------------ scratch dataset

void TDtmVestrel::SetTemporal(const QStringList& lines) {
    // Closing comes first because the open rows belong to the old statement. Values still needed
    // from an earlier query must be copied out before this call.
    SClntDtSTemporal->Close();
    TStringList& sql = SClntDtSTemporal->SQL();
    sql.Clear();
    for (const QString& l : lines) sql.Add(l);
}

// Binds by position, not by name: the first value goes to the first parameter. The order of the
// values must follow the order of the placeholders in the text. The loop stops at the shorter of
// the two lists, so a surplus value is ignored and a parameter without a value is left as it was.
void TDtmVestrel::SetTemporalParams(const QVariantList& values) {
    TParams& params = SClntDtSTemporal->Params;
    for (int i = 0; i < params.Count() && i < values.size(); ++i) {
        TParam& p = params[i];
        const QVariant& v = values[i];
        if (VarIsClear(v)) {
            // A null carries no type of its own, so the parameter is given one before it is
            // cleared.
            p.DataType = T::ftString;
            p.Clear();
        } else if (v.metaType().id() == QMetaType::Double) {
            // Identification numbers come as double because they can exceed an int: 9876543210 is
            // above 2147483647, yet a double holds it exactly.
            p.SetAsFloat(v.toDouble());
        } else if (v.metaType().id() == QMetaType::Int || v.metaType().id() == QMetaType::Short) {
            p.SetAsInteger(v.toInt());
        } else {
            // Whatever is left is bound as text, including a 64-bit integer, so numeric arguments
            // should arrive as int, short or double.
            p.SetAsString(v.toString());
        }
    }
}

// The order is fixed: the parameters belong to the new statement, so the SQL is set first, then
// the values, and then the dataset is opened.
void TDtmVestrel::OpenTemporal(const QStringList& lines, const QVariantList& values) {
    SetTemporal(lines);
    SetTemporalParams(values);
    SClntDtSTemporal->Open();
}

// False means either no rows or a failed query; callers cannot tell which. On success the dataset
// stays open, so the columns of the row found can be read until the scratch dataset is used again.
bool TDtmVestrel::TemporalHasRows(const QStringList& lines, const QVariantList& values) {
    try {
        OpenTemporal(lines, values);
        return SClntDtSTemporal->RecordCount() > 0;
    } catch (...) {
        return false;
    }
}

QString TDtmVestrel::TemporalGuid(const QStringList& lines, const QVariantList& values) {
    try {
        OpenTemporal(lines, values);
        QString r;
        // Only the current row after opening is read. No row, a null GUID and a failed query all
        // end as an empty string.
        if (SClntDtSTemporal->RecordCount() > 0) r = FieldText(SClntDtSTemporal, QStringLiteral("ADJ_GUID"));
        SClntDtSTemporal->Close();
        return r;
    } catch (...) {
        return {};
    }
}

bool TDtmVestrel::EjecutarSQL(const QStringList& lines, const QVariantList& values) {
    try {
        // The scratch dataset is used here just to assemble the text and is not opened. Even so,
        // the result of an earlier look-up is closed by this step.
        SetTemporal(lines);
        // Slot 0 holds the statement and the values follow from slot 1; the last slot stays as
        // created. A delete with two values therefore sends four slots: text, company, record and
        // the untouched one.
        QVariantList statement = VarArrayCreate(int(values.size()) + 2);
        statement[0] = SClntDtSTemporal->SQL().Text();
        for (int i = 0; i < values.size(); ++i) statement[i + 1] = values[i];
        QVariantList args{QVariant(statement), QVariant(QVariantList()), QVariant(QString())};
        const QVariant answer = Servidor().Call(QStringLiteral("EjecutarSQL"), args);
        bool ok = false;
        const int code = answer.toInt(&ok);
        // Success needs an answer that converts to an integer and equals 0. An error text fails
        // the conversion, and toInt would then return 0 as well, so ok has to be tested too.
        return ok && code == 0;
    } catch (...) {
        return false;
    }
}

// --------------------------------------------------------- owner identification

QString TDtmVestrel::GetColumnFieldByTable(TDataSet* PQuery) {
    // The order is a priority: in a table with both COD_EMPL and COD_ASPI, COD_EMPL is taken as
    // the person column.
    for (const char* name : {"COD_EMPL", "COD_ASPI", "COD_REPO"})
        if (PQuery->FindField(QString::fromLatin1(name))) return QString::fromLatin1(name);
    return {};
}

// Reads RAD_TABL from the loaded header row and looks the table up in the key catalogue. It
// returns the quoted table name and fills FLlaves with the key columns. If RAD_TABL is bi_emple
// and the catalogue gives BI_EMPLE with COD_EMPR and COD_EMPL, the result is "BI_EMPLE" in quotes
// and FLlaves holds those two columns. An empty result means the table must not be queried.
QString TDtmVestrel::OrigenTable() {
    // Cleared before any early return, so the keys of a previous table cannot be used with this
    // record.
    FLlaves.clear();
    const QString radTabl = FieldText(SClntDtStGnRadju, QStringLiteral("RAD_TABL"));
    if (radTabl.trimmed().isEmpty()) return {};
    SClntDtStGnVkeys->Close();
    SClntDtStGnVkeys->Params.ParamByName(QStringLiteral("P_TABLE_NAME")).SetAsString(radTabl.toUpper());
    SClntDtStGnVkeys->Open();
    QString table;
    QStringList keys;
    // The columns are collected in the order the provider returns them. OwnerByKey pairs them by
    // position with the parts of RAD_LLAV, so that order is significant.
    for (SClntDtStGnVkeys->First(); !SClntDtStGnVkeys->Eof(); SClntDtStGnVkeys->Next()) {
        const QString name = TrimRight(FieldText(SClntDtStGnVkeys, QStringLiteral("TABLE_NAME")));
        const QString column = TrimRight(FieldText(SClntDtStGnVkeys, QStringLiteral("COLUMN_NAME")));
        // Only the very table the header names, and only plain column names.
        if (name.compare(radTabl, Qt::CaseInsensitive) != 0 || !IsPlainIdentifier(column)) return {};
        table = name;
        keys << column;
    }
    // No catalogue rows means the table is unknown or has no key, so its name is not used in a
    // statement.
    if (keys.isEmpty()) return {};
    // Stored only after all rows have passed; a refusal in the middle of the loop leaves FLlaves
    // empty rather than half filled.
    FLlaves = keys;
    return QuoteIdentifier(table);
}

// Reads the owner from whatever query is open in the scratch dataset. The person column is checked
// before the row count, so an empty table without such a column is not reported as NotFound.
TOwnerLookup TDtmVestrel::OwnerFromTemporal() {
    TOwnerLookup r;
    const QString column = GetColumnFieldByTable(SClntDtSTemporal);
    if (column.isEmpty()) return r;  // no person column: nothing can be said
    if (SClntDtSTemporal->RecordCount() <= 0) {
        r.Status = TOwnerStatus::NotFound;
        return r;
    }
    TField* f = SClntDtSTemporal->FieldByName(column);
    // The row exists but names nobody, so neither Found nor NotFound would be true.
    if (f->IsNull()) return r;
    r.Status = TOwnerStatus::Found;
    r.CodEmpl = f->AsFloat();
    return r;
}

// Searches the origin table by its own key, using the values packed in RAD_LLAV. SClntDtStGnRadju
// must already stand on the header row. Any exception, including one from the catalogue look-up,
// gives the default result rather than NotFound.
TOwnerLookup TDtmVestrel::OwnerByKey() {
    try {
        // The origin table and its key columns, read for this header row.
        FTablaOrigen = OrigenTable();
        if (FTablaOrigen.isEmpty() || FLlaves.isEmpty()) return {};
        // Empty parts are kept so that values stay level with their columns: 1__5 gives 1, an
        // empty text and 5. Dropping the empty one would move 5 to the second key column.
        const QStringList valores = FieldText(SClntDtStGnRadju, QStringLiteral("RAD_LLAV"))
                                        .split(QLatin1Char('_'), Qt::KeepEmptyParts);
        QString filtro;
        for (int i = 0; i < FLlaves.size(); ++i) {
            const QString& c = FLlaves[i];
            // For the keys COD_EMPR and COD_EMPL this builds WHERE COD_EMPR=:P_COD_EMPR AND
            // COD_EMPL=:P_COD_EMPL. The column names go in without quotes, which relies on the
            // IsPlainIdentifier check in OrigenTable.
            filtro += (i == 0 ? QStringLiteral(" WHERE ") : QStringLiteral(" AND   ")) + c + QStringLiteral("=:P_") + c +
                      QLatin1Char('\r');
        }
        SetTemporal({QStringLiteral("SELECT * from ") + FTablaOrigen + QStringLiteral(" \r"), filtro});
        QVariantList binds;
        // One bind per key column. With three keys and 1_25 the third is null, and an equality
        // with null matches no row; the status correction below covers that case. Surplus parts
        // are not bound.
        for (int i = 0; i < FLlaves.size(); ++i) binds << (i < valores.size() ? QVariant(valores[i]) : Null());
        SetTemporalParams(binds);
        SClntDtSTemporal->Open();
        TOwnerLookup r = OwnerFromTemporal();
        // Key values that do not fit the table's key cannot prove an absence.
        if (r.Status == TOwnerStatus::NotFound && valores.size() != FLlaves.size()) r.Status = TOwnerStatus::Undetermined;
        SClntDtSTemporal->Close();
        return r;
    } catch (...) {
        return {};
    }
}

// Searches the origin table by the header's GUID. It selects all columns, so the owner may stand
// in any of the three person columns, unlike the first query in IdentifyOwner, which asks for
// COD_EMPL alone.
TOwnerLookup TDtmVestrel::OwnerByName() {
    try {
        FTablaOrigen = OrigenTable();
        if (FTablaOrigen.isEmpty()) return {};
        const QString guid = FieldText(SClntDtStGnRadju, QStringLiteral("ADJ_GUID"));
        OpenTemporal({Linea(QStringLiteral("SELECT * from ") + FTablaOrigen),
                      Linea(QStringLiteral(" WHERE ADJ_GUID = :P_ADJ_GUID"))},
                     {guid});
        TOwnerLookup r = OwnerFromTemporal();
        // Without a GUID there was nothing to search by.
        if (r.Status == TOwnerStatus::NotFound && guid.isEmpty()) r.Status = TOwnerStatus::Undetermined;
        SClntDtSTemporal->Close();
        return r;
    } catch (...) {
        return {};
    }
}

// A header with a stored key is resolved through that key; the GUID search is used when RAD_LLAV
// is null or empty. There is no second attempt if the chosen path finds nothing.
TOwnerLookup TDtmVestrel::OwnerByPath() {
    const QString llave = FieldText(SClntDtStGnRadju, QStringLiteral("RAD_LLAV"));
    return llave.isEmpty() ? OwnerByName() : OwnerByKey();
}

// Returns the number without its status, so a caller cannot tell a missing owner from an undecided
// one. Like the two Browse methods below, it needs the header row loaded beforehand.
double TDtmVestrel::CalcularIdentificacionPorLlave() {
    return OwnerByPath().CodEmpl;
}

double TDtmVestrel::BrowseIdentificacionByKey() {
    return OwnerByKey().CodEmpl;
}

double TDtmVestrel::BrowseIdentificacionByName() {
    return OwnerByName().CodEmpl;
}

// Loads the header row and then tries up to two searches: first by GUID for COD_EMPL, then
// OwnerByPath if the GUID is null or that query fails. This is the entry point that does not
// depend on a row loaded earlier, and it leaves SClntDtStGnRadju open on the new one.
TOwnerLookup TDtmVestrel::IdentifyOwner(int CodEmpr, int RadCont) {
    // Emptied at once, because the early returns below must not leave the table and keys of the
    // previous record behind.
    FTablaOrigen.clear();
    FLlaves.clear();
    SClntDtStGnRadju->Close();
    SClntDtStGnRadju->Params.ParamByName(QStringLiteral("P_COD_EMPR")).SetAsInteger(CodEmpr);
    SClntDtStGnRadju->Params.ParamByName(QStringLiteral("P_RAD_CONT")).SetAsInteger(RadCont);
    SClntDtStGnRadju->Open();
    if (SClntDtStGnRadju->RecordCount() <= 0) return {};
    FTablaOrigen = OrigenTable();
    if (FTablaOrigen.isEmpty()) return {};

    // Read as a raw value so that null can skip the GUID search. FieldText would have turned it
    // into an empty string.
    const QVariant guid = SClntDtStGnRadju->FieldByName(QStringLiteral("ADJ_GUID"))->Value();
    if (!VarIsClear(guid)) {
        try {
            // A table whose person column is COD_ASPI or COD_REPO has no COD_EMPL, so this query
            // fails and the key path takes over.
            OpenTemporal({QStringLiteral("SELECT COD_EMPL from ") + FTablaOrigen +
                          QStringLiteral(" WHERE ADJ_GUID = :P_ADJ_GUID ")},
                         {guid.toString()});
            TOwnerLookup r;
            // An empty answer is final: the query itself worked, so NotFound is returned without
            // trying the key path.
            if (SClntDtSTemporal->RecordCount() <= 0) {
                r.Status = TOwnerStatus::NotFound;
            } else if (TField* f = SClntDtSTemporal->FieldByName(QStringLiteral("COD_EMPL")); !f->IsNull()) {
                r.Status = TOwnerStatus::Found;
                r.CodEmpl = f->AsFloat();
            }
            SClntDtSTemporal->Close();
            return r;
        } catch (...) {
            // The origin table cannot be searched by GUID: the key path decides.
        }
    }
    // With a null GUID and an empty RAD_LLAV this ends in OwnerByName, which has nothing to search
    // by and so reports Undetermined instead of NotFound.
    return OwnerByPath();
}

double TDtmVestrel::GetDocumentFromOrigenTable(int CodEmpr, int RadCont) {
    const TOwnerLookup r = IdentifyOwner(CodEmpr, RadCont);
    // Callers get 0 for a missing owner and for an undecided one alike; use IdentifyOwner where
    // the difference counts.
    return r.Status == TOwnerStatus::Found ? r.CodEmpl : 0;
}

// ------------------------------------------------------------------ look-ups

bool TDtmVestrel::GetDataEmpleadoFromDB(int CodEmpr, double CodEmpl) {
    // CodEmpl is a double and is bound as a float, while the company is bound as an integer. A
    // true result leaves the employee's row open in the scratch dataset.
    return TemporalHasRows({Linea(QStringLiteral("Select * from BI_EMPLE")), Linea(QStringLiteral(" where cod_empr = :P_COD_EMPR")),
                            Linea(QStringLiteral("   and cod_empl = :P_COD_EMPL"))},
                           {CodEmpr, CodEmpl});
}

bool TDtmVestrel::GetDataAspiranteFromDB(int CodEmpr, double CodEmpl) {
    return TemporalHasRows({Linea(QStringLiteral("Select * from RL_EMPLE")), Linea(QStringLiteral(" where cod_empr = :P_COD_EMPR")),
                            Linea(QStringLiteral("   and cod_empl = :P_COD_EMPL"))},
                           {CodEmpr, CodEmpl});
}

bool TDtmVestrel::GetDataEmpresaFromDB(int CodEmpr) {
    return TemporalHasRows({Linea(QStringLiteral("Select * from GN_EMPRE")), Linea(QStringLiteral(" where cod_empr = :P_COD_EMPR"))},
                           {CodEmpr});
}

double TDtmVestrel::GetDataEmpleadoFromUser(const QString& pCodUsua) {
    try {
        OpenTemporal({Linea(QStringLiteral("Select COD_EMPL from GN_USUAR")),
                      Linea(QStringLiteral(" where COD_USUA = :P_COD_USUA"))},
                     {pCodUsua});
        // An unknown user gives 0, the same result as a failed query, so 0 cannot be read as a
        // real employee number.
        if (SClntDtSTemporal->RecordCount() <= 0) return 0;
        return SClntDtSTemporal->FieldByName(QStringLiteral("COD_EMPL"))->AsFloat();
    } catch (...) {
        return 0;
    }
}

QString TDtmVestrel::GetNombreEmpleadoFromUser(const QString& pCodUsua) {
    try {
        OpenTemporal({Linea(QStringLiteral("Select NOM_USUA from GN_USUAR")),
                      Linea(QStringLiteral(" where COD_USUA = :P_COD_USUA"))},
                     {pCodUsua});
        if (SClntDtSTemporal->RecordCount() <= 0) return {};
        return SClntDtSTemporal->FieldByName(QStringLiteral("NOM_USUA"))->AsString().trimmed();
    } catch (...) {
        return {};
    }
}

bool TDtmVestrel::GetFechaVencimientoDocumento(const QString& pTable, const QString& pAdjGUID) {
    (void)pTable;
    // Goes from the file's GUID in GN_ADJUN to its header in GN_RADJU, and uses the header's GUID
    // to find the row in BI_EMPDO. The result says that such a row exists, not that FEC_VENC holds
    // a date; the date itself is left in the open scratch dataset.
    return TemporalHasRows({Linea(QStringLiteral("Select FEC_VENC from BI_EMPDO")), Linea(QStringLiteral(" where ADJ_GUID in")),
                            Linea(QStringLiteral("(")), Linea(QStringLiteral(" Select a.ADJ_GUID")),
                            Linea(QStringLiteral("  from GN_RADJU a")),
                            Linea(QStringLiteral(" inner join GN_ADJUN b  on a.cod_empr = b.cod_empr")),
                            Linea(QStringLiteral("                       and a.rad_cont = b.rad_cont")),
                            Linea(QString(6, QLatin1Char('\t')) + QStringLiteral("           and b.adj_guid = :P_ADJ_GUID )"))},
                           {pAdjGUID});
}

QString TDtmVestrel::GetGuidFromDetailTable(const QString& pGuid) {
    // Takes the GUID of a header and returns that of a file below it. With several files the first
    // row returned decides, and the statement sets no order.
    return TemporalGuid({Linea(QStringLiteral("Select ADJ_GUID from GN_ADJUN")),
                         Linea(QStringLiteral(" where rad_cont in (Select rad_cont from gn_radju where adj_guid = :P_ADJ_GUID)"))},
                        {pGuid});
}

QString TDtmVestrel::GetGuidFromHeaderTableFromKey(int pCodEmpr, int pKey) {
    return TemporalGuid({Linea(QStringLiteral("Select ADJ_GUID from GN_RADJU")), Linea(QStringLiteral(" where cod_empr = :P_COD_EMPR")),
                         Linea(QStringLiteral("   and rad_cont = :P_RAD_CONT"))},
                        {pCodEmpr, pKey});
}

QString TDtmVestrel::GetGuidFromDetailTableFromKey(int pCodEmpr, const QString& pKey) {
    return TemporalGuid({Linea(QStringLiteral("Select ADJ_GUID from GN_ADJUN")),
                         Linea(QStringLiteral(" where rad_cont in (Select rad_cont from gn_radju where rad_llav = :P_RAD_LLAV)")),
                         Linea(QStringLiteral(" and   cod_empr = :P_COD_EMPR"))},
                        {pKey, pCodEmpr});
}

// True means still pending: UPL_INTF is null until one of the update methods below writes S to it.
// A missing row or a failed query also counts as pending, so an error never makes a file look
// uploaded.
bool TDtmVestrel::GetStatusFileOnDetailTable(int pCodEmpr, int pRadCont, int pAdjCont) {
    try {
        OpenTemporal({Linea(QStringLiteral("Select UPL_INTF from GN_ADJUN")), Linea(QStringLiteral(" where COD_EMPR = :P_COD_EMPR")),
                      Linea(QStringLiteral("   and RAD_CONT = :P_RAD_CONT")), Linea(QStringLiteral("   and ADJ_CONT = :P_ADJ_CONT"))},
                     {pCodEmpr, pRadCont, pAdjCont});
        bool pendiente = true;
        if (SClntDtSTemporal->RecordCount() > 0)
            pendiente = SClntDtSTemporal->FieldByName(QStringLiteral("UPL_INTF"))->IsNull();
        SClntDtSTemporal->Close();
        return pendiente;
    } catch (...) {
        return true;
    }
}

// -------------------------------------------------------- events and documents

bool TDtmVestrel::GetDataEventosOnlineFromDB(int pIdeEven) {
    // Searches rows already held by the client, so OpenProgramsByEnterOnlineEvents has to run
    // first for the right company. A hit also moves the dataset to that row.
    return SClntDtStNmTeent->Locate(QStringLiteral("IDE_EVEN"), pIdeEven);
}

bool TDtmVestrel::GetDataEventoOnlineFromDB(int pCodDocu) {
    return SClntNmDdtee->Locate(QStringLiteral("COD_DOCU"), pCodDocu);
}

QString TDtmVestrel::GetDataDocumentosOnlineFromDB(int pCodDocu) {
    // An unknown code gives the same empty text as a document whose name is null.
    if (!SClntBiDocum->Locate(QStringLiteral("COD_DOCU"), pCodDocu)) return {};
    return FieldText(SClntBiDocum, QStringLiteral("NOM_DOCU"));
}

// Reloads the four event and document datasets for one company, which the three look-ups above
// depend on. The result is true whenever the method returns; a failed open leaves it as an
// exception, with the later datasets not yet reloaded.
bool TDtmVestrel::OpenProgramsByEnterOnlineEvents(int pCodEmpr) {
    for (SClientDataSet* ds : {SClntNmDdtee, SClntDtStNmPteen, SClntDtStNmTeent, SClntBiDocum}) {
        // A dataset that is already open would keep the rows of the former company, since the new
        // parameter takes effect when it is opened again.
        if (ds->Active()) ds->Close();
        ds->Params.ParamByName(QStringLiteral("P_COD_EMPR")).SetAsInteger(pCodEmpr);
        ds->Open();
    }
    return true;
}

bool TDtmVestrel::SetSQLInfoEmptyDataSet(int pCodEmpr) {
    SClntDtStGnInfoEmpty->SQL().Clear();
    // Puts the constructor's query back as a single text, still without rows. The dataset is not
    // opened here.
    SClntDtStGnInfoEmpty->SetCommandText(QStringLiteral("Select  cod_empr, cod_empl from  bi_emple where 1 = 0 "));
    return pCodEmpr == 0;
}

// ---------------------------------------------------------------------- writes

bool TDtmVestrel::UpdateStatusGuidOnDetailTable(int pCodEmpr, int pRadCont, int pAdjCont, const QString& pGuid) {
    // A blank GUID identifies no file, so nothing is sent and the caller gets false.
    if (pGuid.trimmed().isEmpty()) return false;
    // The values follow the placeholders, beginning with the S that marks the file as uploaded.
    // True means the server answered 0; how many rows matched is not looked at here.
    return EjecutarSQL({Linea(QStringLiteral("UPDATE GN_ADJUN SET UPL_INTF = :P_UTL_INTF")),
                        Linea(QStringLiteral(" where ADJ_GUID = :P_ADJ_GUID")),
                        Linea(QStringLiteral(" and   COD_EMPR = :P_COD_EMPR")),
                        Linea(QStringLiteral(" and   RAD_CONT = :P_RAD_CONT")),
                        Linea(QStringLiteral(" and   ADJ_CONT = :P_ADJ_CONT"))},
                       {QStringLiteral("S"), pGuid, pCodEmpr, pRadCont, pAdjCont});
}

bool TDtmVestrel::UpdateStatusGuidOnDetailTable(const QString& pGuid) {
    // Without the detail key only the files of the session's company are marked.
    if (pGuid.trimmed().isEmpty()) return false;
    return EjecutarSQL({Linea(QStringLiteral("UPDATE GN_ADJUN SET UPL_INTF = :P_UTL_INTF")),
                        Linea(QStringLiteral(" where ADJ_GUID = :P_ADJ_GUID")),
                        Linea(QStringLiteral(" and   COD_EMPR = :P_COD_EMPR"))},
                       {QStringLiteral("S"), pGuid, int(Application.Tag)});
}

// Here the GUID is that of the header in GN_RADJU, so one call marks all files under it, whereas
// the methods above match the GUID of the file itself.
bool TDtmVestrel::UpdateStatusGuidOnDetailTableLoad(const QString& pGuid) {
    return EjecutarSQL({Linea(QStringLiteral("UPDATE GN_ADJUN SET UPL_INTF = :P_UTL_INTF")),
                        Linea(QStringLiteral(" where RAD_CONT IN")),
                        Linea(QStringLiteral("       (Select RAD_CONT from GN_RADJU where ADJ_GUID = :P_ADJ_GUID )"))},
                       {QStringLiteral("S"), pGuid});
}

// Unlike UpdateStatusGuidOnDetailTable, this one stores the GUID: it stands in the SET part, and
// the row is found by company, record and file counters alone. The blank check therefore keeps an
// existing GUID from being overwritten with nothing.
bool TDtmVestrel::UpdateStatusIdOnDetailTable(int pCodEmpr, int pRadCont, int pAdjCont, const QString& pGuid) {
    if (pGuid.trimmed().isEmpty()) return false;
    return EjecutarSQL({Linea(QStringLiteral("UPDATE GN_ADJUN SET UPL_INTF = :P_UTL_INTF , ADJ_GUID = :P_ADJ_GUID")),
                        Linea(QStringLiteral(" where RAD_CONT = :P_RAD_CONT")),
                        Linea(QStringLiteral(" and   ADJ_CONT = :P_ADJ_CONT")),
                        Linea(QStringLiteral(" and   COD_EMPR = :P_COD_EMPR"))},
                       {QStringLiteral("S"), pGuid, pRadCont, pAdjCont, pCodEmpr});
}

bool TDtmVestrel::UpdateStatusIdOnDetailTable(int pRadCont, int pAdjCont, const QString& pGuid) {
    // The company comes from Application.Tag, so that must be set before this short form is used.
    return UpdateStatusIdOnDetailTable(Application.Tag, pRadCont, pAdjCont, pGuid);
}

bool TDtmVestrel::DeleteFilesOnBinaryByKey(int pCodEmpr, int pRadCont) {
    return EjecutarSQL({Linea(QStringLiteral("DELETE FROM GN_ADJFI WHERE COD_EMPR = :P_COD_EMPR")),
                        Linea(QStringLiteral(" and   RAD_CONT = :P_RAD_CONT"))},
                       {pCodEmpr, pRadCont});
}

bool TDtmVestrel::DeleteFilesOnDetailByKey(int pCodEmpr, int pRadCont) {
    return EjecutarSQL({Linea(QStringLiteral("DELETE FROM GN_ADJUN WHERE COD_EMPR = :P_COD_EMPR")),
                        Linea(QStringLiteral(" and   RAD_CONT = :P_RAD_CONT"))},
                       {pCodEmpr, pRadCont});
}

bool TDtmVestrel::DeleteFilesOnMasterByKey(int pCodEmpr, int pRadCont) {
    return EjecutarSQL({Linea(QStringLiteral("DELETE FROM GN_RADJU WHERE COD_EMPR = :P_COD_EMPR")),
                        Linea(QStringLiteral(" and   RAD_CONT = :P_RAD_CONT"))},
                       {pCodEmpr, pRadCont});
}

bool TDtmVestrel::DeleteFilesOnDataBaseByKey(int pCodEmpr, int pRadCont) {
    // Contents, files, header: the header goes last, so that a delete that
    // stops half-way leaves the group reachable through its header, and the
    // next delete of the same group removes the rest.
    return DeleteFilesOnBinaryByKey(pCodEmpr, pRadCont) && DeleteFilesOnDetailByKey(pCodEmpr, pRadCont) &&
           DeleteFilesOnMasterByKey(pCodEmpr, pRadCont);
}

bool TDtmVestrel::AddRequisicionToControlTable(int pCodEmpr, const QString& pCodGrse, const QString& pCodReqs,
                                               const QString& pCodUsua, double pRadicado) {
    // Opened on first use and left open, so further calls add their rows to the same dataset.
    if (!SClntDtStGnRpUsg->Active()) SClntDtStGnRpUsg->Open();
    SClntDtStGnRpUsg->Insert();
    SClntDtStGnRpUsg->FieldByName(QStringLiteral("ACT_USUA"))->SetAsString(pCodUsua);
    // The time is the local clock of this machine, not that of the server.
    SClntDtStGnRpUsg->FieldByName(QStringLiteral("ACT_HORA"))->SetAsDateTime(QDateTime::currentDateTime());
    SClntDtStGnRpUsg->FieldByName(QStringLiteral("ACT_ESTA"))->SetAsString(QStringLiteral("A"));
    SClntDtStGnRpUsg->FieldByName(QStringLiteral("COD_EMPR"))->SetAsInteger(pCodEmpr);
    SClntDtStGnRpUsg->FieldByName(QStringLiteral("COD_GRSE"))->SetAsString(pCodGrse);
    SClntDtStGnRpUsg->FieldByName(QStringLiteral("COD_REQS"))->SetAsString(pCodReqs);
    SClntDtStGnRpUsg->FieldByName(QStringLiteral("RQP_USGD"))->SetAsString(QStringLiteral("S"));
    // Stored as a float because a filing number can be longer than an int allows: 202400012345
    // does not fit in 32 bits but is exact in a double.
    SClntDtStGnRpUsg->FieldByName(QStringLiteral("RAD_DOCU"))->SetAsFloat(pRadicado);
    // The row stays in insert state until this call. An exception in an assignment above is not
    // caught here and leaves the method before the row is posted.
    SClntDtStGnRpUsg->Post();
    return true;
}
