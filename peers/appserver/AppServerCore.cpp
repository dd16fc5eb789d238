#include "peers/appserver/AppServerCore.h"

#include "core/Exceptions.h"
#include "remote/PacketJson.h"
#include "peers/appserver/PacketWriter.h"
#include "peers/appserver/SqlText.h"
#include "core/Variant.h"
#include "remote/VariantJson.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <algorithm>

namespace {

const QString kSinSesion =
    QStringLiteral("Sesión no válida: la llamada necesita una sesión iniciada en el servidor de aplicaciones");

const QString kSinTiempo =
    QStringLiteral("La instrucción superó el tiempo permitido en el servidor de aplicaciones y fue cancelada");

// The text of a database error; a statement ended by its budget says so.
QString SqliteText(const TSqliteError& e) { return (e.code & 0xff) == SQLITE_INTERRUPT ? kSinTiempo : e.text; }

// The error member marks a request that failed as a whole. Rows refused during an apply are
// different: they come in the errors member of a successful answer.
QJsonObject ErrorAnswer(const QString& cls, const QString& message) {
    QJsonObject e;
    e.insert(QStringLiteral("class"), cls);
    e.insert(QStringLiteral("message"), message);
    QJsonObject o;
    o.insert(QStringLiteral("error"), e);
    return o;
}

// Being noreturn, it lets callers check a pointer and go on using it on the next line without a
// return of their own.
[[noreturn]] void DatabaseError(const QString& message) { throw TServerError{QStringLiteral("EDatabaseError"), message}; }

template <class F>
QJsonObject Guard(F&& f) {
    // Handlers are tried in order, so the most general one stays last; placed earlier it would
    // take any type derived from it and lose that type's class name.
    try {
        return f();
    } catch (const TServerError& e) {
        return ErrorAnswer(e.className, e.message);
    } catch (const TSqliteError& e) {
        return ErrorAnswer(QStringLiteral("EDatabaseError"), SqliteText(e));
    } catch (const Exception& e) {
        return ErrorAnswer(e.ClassName(), e.Message());
    } catch (const std::exception& e) {
        return ErrorAnswer(QStringLiteral("Exception"), QString::fromUtf8(e.what()));
    }
}

// The values for the parameter references of a statement: by position when
// the client sent one value per reference under the same names, else by name
// (first value of that name; none = NULL).
QVariantList ValuesFor(const QStringList& names, const std::vector<TParamValue>& params) {
    // Position matters when a name repeats: for A, A with values 1 and 2 the statement gets 1 and
    // 2. Had the client sent only one A, the counts would differ and both references would take
    // that value.
    bool positional = size_t(names.size()) == params.size();
    for (qsizetype k = 0; positional && k < names.size(); ++k)
        if (names[k].compare(params[size_t(k)].name, Qt::CaseInsensitive) != 0) positional = false;
    QVariantList out;
    for (qsizetype k = 0; k < names.size(); ++k) {
        QVariant v = Null();
        if (positional) {
            v = params[size_t(k)].value;
        } else {
            for (const TParamValue& p : params)
                if (p.name.compare(names[k], Qt::CaseInsensitive) == 0) {
                    v = p.value;
                    break;
                }
        }
        out << (VarIsClear(v) ? Null() : v);
    }
    return out;
}

// Identifiers cannot be bound as parameters, so they go into the SQL text quoted, with inner
// quotes doubled: a"b becomes "a""b".
QString QuoteName(const QString& n) {
    QString q = n;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QVariant Arg(const QVariantList& args, int i) { return i < args.size() ? args[i] : QVariant(); }

// Pads the list so that output positions can be assigned by index; a longer list is left alone.
void EnsureArgs(QVariantList& args, int n) {
    while (args.size() < n) args.append(QVariant());
}

// The arguments as the call recording keeps them: the login's opaque values
// (request elements 0 and 2) are never kept, only whether they were given.
QJsonArray RecordedArgs(const QString& method, const QVariantList& args) {
    if (method.compare(QLatin1String("ProgramLogin"), Qt::CaseInsensitive) != 0 || args.isEmpty() ||
        !VarIsArray(args[0]))
        return VariantListToJson(args);
    // The masking works on a copy, because the caller passes the same args on to the method
    // afterwards.
    QVariantList copy = args;
    QVariantList request = copy[0].toList();
    for (int i : {0, 2})
        if (i < request.size())
            request[i] = VarIsClear(request[i]) || request[i].toString().isEmpty() ? QVariant(QString())
                                                                                   : QVariant(QStringLiteral("***"));
    copy[0] = request;
    return VariantListToJson(copy);
}

}  // namespace

// Joins items with commas and quotes those that are empty or hold a blank, control character,
// comma or quote: A, then B C, gives A,"B C". Quoting the empty item keeps a list of one empty
// text, written "", apart from an empty list, written as nothing.
QString CommaText(const QStringList& items) {
    QStringList out;
    for (const QString& s : items) {
        bool quote = s.isEmpty();
        for (QChar c : s)
            if (c.unicode() <= 32 || c == QLatin1Char(',') || c == QLatin1Char('"')) quote = true;
        if (quote) {
            QString q = s;
            q.replace(QLatin1Char('"'), QLatin1String("\"\""));
            out << QLatin1Char('"') + q + QLatin1Char('"');
        } else {
            out << s;
        }
    }
    return out.join(QLatin1Char(','));
}

// One request's time with the database: every statement it runs is ended
// once the budget is spent, so a runaway statement cannot hold the others.
struct TBudget {
    explicit TBudget(TAppServerPeer& p) : peer(p) {
        // A budget of zero or less counts as one millisecond.
        peer.FDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(1, peer.FSettings.statementBudgetMs));
    }
    // Puts the deadline out of reach again, so statements run on this connection outside a request
    // are not interrupted.
    ~TBudget() { peer.FDeadline = std::chrono::steady_clock::time_point::max(); }
    TAppServerPeer& peer;
};

// SQLite calls this while a statement runs; a nonzero return ends the statement with
// SQLITE_INTERRUPT, which SqliteText reports as kSinTiempo. It is static because the callback is a
// plain function pointer, with the peer passed as self.
int TAppServerPeer::Progress(void* self) {
    return std::chrono::steady_clock::now() > static_cast<TAppServerPeer*>(self)->FDeadline ? 1 : 0;
}

TAppServerPeer::TAppServerPeer(sqlite3* db, TPeerSettings settings) : FDb(db), FSettings(std::move(settings)) {
    // The check comes about every 1000 virtual machine instructions, so a statement can run
    // slightly past its deadline. The connection keeps this pointer, so the peer must stay alive
    // at the same address while statements run on FDb.
    sqlite3_progress_handler(FDb, 1000, &TAppServerPeer::Progress, this);
    // Mailbox passwords: only the logged-in user's own.
    InstallOwnRowView(
        FDb, [](void* self) -> const QString& { return static_cast<TAppServerPeer*>(self)->FUser; }, this);
}

QJsonObject TAppServerPeer::Identity() const {
    QJsonObject o;
    o.insert(QStringLiteral("server"), QStringLiteral("appserver_peer"));
    o.insert(QStringLiteral("engine"), FSettings.engine);
    o.insert(QStringLiteral("classes"), QJsonArray::fromStringList(FSettings.classes));
    return o;
}

// Takes no lock itself: the handlers already hold FLock, and a std::mutex must not be locked twice
// by one thread.
void TAppServerPeer::Record(const QString& method, const QJsonObject& details) {
    QJsonObject o = details;
    o.insert(QStringLiteral("method"), method);
    FCalls.append(o);
}

QJsonObject TAppServerPeer::Calls() const {
    std::lock_guard<std::mutex> g(FLock);
    QJsonObject o;
    o.insert(QStringLiteral("calls"), FCalls);
    return o;
}

void TAppServerPeer::ClearCalls() {
    std::lock_guard<std::mutex> g(FLock);
    FCalls = QJsonArray();
}

// Sets the login result for a user in place of the stored RES_LOGI; an invalid result removes the
// entry. The key is trimmed and in upper case because ProgramLogin looks it up in that form.
void TAppServerPeer::ScriptLogin(const QString& user, const QVariant& result) {
    std::lock_guard<std::mutex> g(FLock);
    if (result.isValid()) FLoginScript.insert(user.trimmed().toUpper(), result.toInt());
    else FLoginScript.remove(user.trimmed().toUpper());
}

// Makes a method fail with the given error until it is called again with an empty class name. Only
// Call consults FRaise, so names outside it, such as GetRecords, are not affected.
void TAppServerPeer::ScriptRaise(const QString& method, const QString& className, const QString& message) {
    std::lock_guard<std::mutex> g(FLock);
    if (className.isEmpty()) FRaise.remove(method.toUpper());
    else FRaise.insert(method.toUpper(), TServerError{className, message});
}

void TAppServerPeer::RequireSession(const QByteArray& session) {
    auto it = FSessions.constFind(session);
    if (session.isEmpty() || it == FSessions.constEnd())
        throw TServerError{QStringLiteral("Exception"), kSinSesion};
    // Set on each request, so the mailbox view and the rows written act for the owner of this
    // session and not for whoever logged in last.
    FUser = *it;
}

QJsonObject TAppServerPeer::HandleCall(const QJsonObject& request, const QByteArray& session) {
    std::lock_guard<std::mutex> g(FLock);
    // Declared after the lock and therefore destroyed before it, so the deadline is reset while
    // FLock is still held. The handlers below keep the same order.
    TBudget budget(*this);
    return Guard([&] {
        const QString method = request.value(QLatin1String("method")).toString();
        const QString m = method.toUpper();
        // What the session start sends before its login needs no session.
        if (m != QLatin1String("SET_APPSERVER") && m != QLatin1String("PROGRAMLOGIN")) RequireSession(session);
        QVariantList args = JsonToVariantList(request.value(QLatin1String("args")));
        QJsonObject rec;
        rec.insert(QStringLiteral("args"), RecordedArgs(method, args));
        // Recorded before the call runs, so a method that fails is listed too; a request refused
        // for its session is not.
        Record(method, rec);
        // Drops a token left by an earlier request that failed after its login, so that only a
        // login made in this request can put a session in the answer.
        FNewSession.clear();
        const QVariant result = Call(method, args);
        QJsonObject o;
        o.insert(QStringLiteral("result"), VariantToJson(result));
        // The arguments go back as well because methods write their outputs into them, as
        // ProgramLogin does with elements 1 and 2.
        o.insert(QStringLiteral("args"), VariantListToJson(args));
        if (!FNewSession.isEmpty()) o.insert(QStringLiteral("session"), QString::fromLatin1(FNewSession));
        FNewSession.clear();
        return o;
    });
}

QJsonObject TAppServerPeer::HandleRecords(const QJsonObject& request, const QByteArray& session, QByteArray* packet,
                                          const TPacketFlush& flush) {
    std::lock_guard<std::mutex> g(FLock);
    TBudget budget(*this);
    return Guard([&] {
        RequireSession(session);
        const QString provider = request.value(QLatin1String("provider")).toString();
        const QString text = request.value(QLatin1String("commandText")).toString();
        const std::vector<TParamValue> params = ParamsFromJson(request.value(QLatin1String("params")));
        QJsonObject rec;
        rec.insert(QStringLiteral("provider"), provider);
        rec.insert(QStringLiteral("commandText"), text);
        rec.insert(QStringLiteral("params"), request.value(QLatin1String("params")));
        Record(QStringLiteral("GetRecords"), rec);
        *packet = GetRecords(provider, params, text, session, flush);
        return QJsonObject();
    });
}

QJsonObject TAppServerPeer::HandleParams(const QJsonObject& request, const QByteArray& session) {
    std::lock_guard<std::mutex> g(FLock);
    TBudget budget(*this);
    return Guard([&] {
        RequireSession(session);
        QJsonObject o;
        o.insert(QStringLiteral("params"),
                 ParamsToJson(GetParams(request.value(QLatin1String("provider")).toString(),
                                        request.value(QLatin1String("commandText")).toString())));
        return o;
    });
}

QJsonObject TAppServerPeer::HandleApply(const QJsonObject& request, const QByteArray& session) {
    std::lock_guard<std::mutex> g(FLock);
    TBudget budget(*this);
    return Guard([&] {
        RequireSession(session);
        const QString provider = request.value(QLatin1String("provider")).toString();
        const TDelta delta = DeltaFromJson(request.value(QLatin1String("delta")).toObject());
        const int maxErrors = request.value(QLatin1String("maxErrors")).toInt(-1);
        QJsonObject rec;
        rec.insert(QStringLiteral("provider"), provider);
        rec.insert(QStringLiteral("delta"), request.value(QLatin1String("delta")));
        rec.insert(QStringLiteral("maxErrors"), maxErrors);
        Record(QStringLiteral("ApplyUpdates"), rec);
        QJsonObject o;
        o.insert(QStringLiteral("errors"), ApplyErrorsToJson(ApplyUpdates(provider, delta, maxErrors, session)));
        return o;
    });
}

// ---------------------------------------------------------------- methods

QVariant TAppServerPeer::Call(const QString& method, QVariantList& args) {
    const QString m = method.toUpper();
    // Thrown before the dispatch, so a scripted failure leaves no effect of the method behind and
    // also works for names not handled below.
    if (auto it = FRaise.constFind(m); it != FRaise.constEnd()) throw *it;
    if (m == QLatin1String("SET_APPSERVER")) {
        FProtocol = Arg(args, 0).toString();
        FServer = Arg(args, 1).toString();
        return 0;
    }
    if (m == QLatin1String("PROGRAMLOGIN")) return ProgramLogin(args);
    if (m == QLatin1String("ASIGNAEMPRESA")) {
        const QVariant a = Arg(args, 0);
        // The company comes either alone or as the first element of an array: 5 and [5] select the
        // same one. Text that is not a number leaves FCompany unchanged.
        const QVariant c = VarIsArray(a) ? Arg(a.toList(), 0) : a;
        bool ok = false;
        const int company = c.toInt(&ok);
        if (!ok) throw TServerError{QStringLiteral("EConvertError"), QStringLiteral("Empresa inválida")};
        FCompany = company;
        return 0;
    }
    if (m == QLatin1String("ACTUALIZARSALIDAS")) {
        ExecSql(FDb, QStringLiteral("INSERT INTO GN_SALID (COD_USUA, PRO_CODI, FEC_SALI) VALUES (?, ?, ?)"),
                {FUser.isEmpty() ? Null() : QVariant(FUser), Arg(args, 0).toString(),
                 StoredDateText(QDateTime::currentDateTime())});
        return 0;
    }
    if (m == QLatin1String("EJECUTARSQL")) return EjecutarSQL(args);
    if (m == QLatin1String("BUSCARFECHASERVIDOR")) return QDateTime::currentDateTime();
    if (m == QLatin1String("GENERIC")) return Generic(args);
    throw TServerError{QStringLiteral("Exception"),
                       QStringLiteral("Method '%1' is not supported by the application server").arg(method)};
}

// Takes an eight-element request in args[0], with the user in element 1, a fallback type in 3 and
// the company in 4. Results go to args[1] and the message to args[2]. The refusals below return 1
// with a message and create no session.
QVariant TAppServerPeer::ProgramLogin(QVariantList& args) {
    EnsureArgs(args, 3);
    const QVariant reqVar = args[0];
    const QVariantList req = reqVar.toList();
    if (!VarIsArray(reqVar) || req.size() != 8) {
        args[2] = QStringLiteral("Solicitud de inicio de sesión inválida");
        return 1;
    }
    const QString user = req[1].toString().trimmed();
    const auto rows = QueryRows(FDb,
                                QStringLiteral("SELECT COD_USUA, TIP_USUA, PER_USUA, BLO_USUA, MEN_BLOQ, RES_LOGI "
                                               "FROM GN_USUAR WHERE UPPER(COD_USUA) = UPPER(?)"),
                                {user});
    if (user.isEmpty() || rows.empty()) {
        args[2] = QStringLiteral("Usuario %1 no existe").arg(user);
        return 1;
    }
    const QVariantList& u = rows.front();
    // The stored result, or 0 when null, gives way to a scripted one. Only 1 refuses the login;
    // any other value lets it proceed and becomes the return value, so a scripted 3 logs in and
    // returns 3.
    int answer = VarIsNull(u[5]) ? 0 : u[5].toInt();
    if (auto it = FLoginScript.constFind(user.toUpper()); it != FLoginScript.constEnd()) answer = *it;
    if (answer == 1) {
        const QString text = VarIsNull(u[4]) ? QString() : u[4].toString();
        args[2] = text.isEmpty() ? QStringLiteral("Inicio de sesión rechazado") : text;
        return 1;
    }
    bool ok = false;
    const int company = req[4].toInt(&ok);
    if (!ok) {
        args[2] = QStringLiteral("Empresa inválida");
        return 1;
    }
    const auto companies = QueryRows(FDb,
                                     QStringLiteral("SELECT e.COD_EMPR, e.NOM_EMPR FROM GN_UEMPR u "
                                                    "JOIN GN_EMPRE e ON e.COD_EMPR = u.COD_EMPR "
                                                    "WHERE UPPER(u.COD_USUA) = UPPER(?) ORDER BY e.COD_EMPR"),
                                     {user});
    // Filled in the same loop, so the nth code and the nth name belong to the same company.
    QStringList codes, names;
    for (const QVariantList& c : companies) {
        codes << QString::number(c[0].toLongLong());
        names << c[1].toString();
    }
    // The type stored for the user wins; the one in the request serves only when that is null or
    // blank.
    QString type = VarIsNull(u[1]) ? QString() : u[1].toString().trimmed();
    if (type.isEmpty()) type = req[3].toString().trimmed();
    const QString perms = VarIsNull(u[2]) ? QString() : u[2].toString().trimmed();
    const bool refused = !VarIsNull(u[3]) && u[3].toString().trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0;
    // The sixteen values carry no names, so order and kind identify them; a new one in the middle
    // would shift the rest. Element 11 joins three parts: company 5, type A and permissions XY
    // give 5AXY. The short in element 14 is made explicitly, since a plain 0 would be an int.
    QVariantList results;
    results << FSettings.engine << FSettings.databaseName << FSettings.serverName
            << (refused && !VarIsNull(u[4]) ? u[4].toString() : QString()) << refused << false << !companies.empty()
            << CommaText(codes) << CommaText(names) << FSettings.version
            << QDate::currentDate().toString(FSettings.shortDateFormat)
            << QString::number(company) + type + perms << 0 << FSettings.shortDateFormat
            << QVariant::fromValue(short(0)) << false;
    // Takes the spelling stored in the table: a login typed as ana for the user ANA continues as
    // ANA.
    FUser = u[0].toString();
    // A new session: 128 random bits, for this user.
    QByteArray token;
    // Each 32-bit word is padded to eight hex digits, 1f to 0000001f for example, so a token has
    // 32 characters whatever the values drawn.
    for (int i = 0; i < 4; ++i) {
        const quint32 w = QRandomGenerator::system()->generate();
        token += QByteArray::number(w, 16).rightJustified(8, '0');
    }
    FSessions.insert(token, FUser);
    FNewSession = token;
    args[1] = results;
    args[2] = QString();
    return answer;
}

// Runs one data-changing statement given in args[0] as its text followed by its values. The
// failures handled here return 1 with the reason in args[2], while a success returns 0 and empties
// it.
QVariant TAppServerPeer::EjecutarSQL(QVariantList& args) {
    EnsureArgs(args, 3);
    auto fail = [&](const QString& text) {
        args[2] = text;
        return QVariant(1);
    };
    const QVariant stmtVar = args[0];
    const QVariantList arr = stmtVar.toList();
    if (!VarIsArray(stmtVar) || arr.isEmpty() || arr[0].metaType().id() != QMetaType::QString)
        return fail(QStringLiteral("Solicitud inválida: se espera el texto de la instrucción y sus valores"));
    const QString sql = arr[0].toString();
    const QString kw = FirstKeyword(sql);
    if (kw != QLatin1String("INSERT") && kw != QLatin1String("UPDATE") && kw != QLatin1String("DELETE"))
        return fail(QStringLiteral("Solo se ejecuta una instrucción INSERT, UPDATE o DELETE"));
    QStringList names;
    const QString positional = ToPositional(sql, &names);
    try {
        TStatement st(FDb, positional, TSqlGuard::Dml);
        // SQLite's own parameter count must equal the number of names found in the text; otherwise
        // the binding by index below would put values in the wrong places.
        if (!st.WroteTable() || st.ParamCount() != names.size())
            return fail(QStringLiteral("Solo se ejecuta una instrucción INSERT, UPDATE o DELETE"));
        // The values follow the text, then comes one empty element.
        QVariantList values = arr.mid(1);
        // Removes one trailing element at most: [text, 1, 2, empty] leaves two values, and a real
        // last value that is empty still counts when the closing element follows it.
        if (!values.isEmpty() && VarIsEmpty(values.last())) values.removeLast();
        if (values.size() != names.size())
            return fail(QStringLiteral("La instrucción tiene %1 parámetros y se recibieron %2 valores")
                            .arg(names.size())
                            .arg(values.size()));
        // SQLite numbers parameters from 1, the list from 0.
        for (qsizetype i = 0; i < names.size(); ++i) st.Bind(int(i + 1), values[i]);
        // The statement is stepped to its end so that it takes full effect; any rows it returns
        // are dropped.
        while (st.Step()) {
        }
    } catch (const TSqliteError& e) {
        return fail(SqliteText(e));
    }
    args[2] = QString();
    return 0;
}

// Calls a function named by the first request element and puts the answer in args[1], whose first
// element is the message, empty on success. An unknown name returns 1 with a message, unlike an
// unknown method in Call, which throws.
QVariant TAppServerPeer::Generic(QVariantList& args) {
    EnsureArgs(args, 2);
    const QVariantList req = args[0].toList();
    const QString name = req.isEmpty() ? QString() : req[0].toString().trimmed().toUpper();
    if (name == QLatin1String("ECO")) {
        // Gives its arguments back unchanged (a round trip of every kind).
        QVariantList answer{QString()};
        // The name is left out and the empty message takes its place: [ECO, 7, x] answers with an
        // empty text, 7 and x.
        answer += req.mid(1);
        args[1] = answer;
        return 0;
    }
    if (name == QLatin1String("FECHASERVIDOR")) {
        args[1] = QVariantList{QString(), QDateTime::currentDateTime()};
        return 0;
    }
    args[1] = QVariantList{QStringLiteral("Función %1 no implementada").arg(name)};
    return 1;
}

// -------------------------------------------------------------- providers

namespace {

// The one table every result column of the statement comes from; empty when
// a column is computed or the columns come from several tables.
QString SingleSourceTable(TStatement& st) {
    QString table;
    for (int i = 0; i < st.ColumnCount(); ++i) {
        const char* t = sqlite3_column_table_name(st.Handle(), i);
        if (!t) return {};
        const QString name = QString::fromUtf8(t);
        if (!table.isEmpty() && table.compare(name, Qt::CaseInsensitive) != 0) return {};
        table = name;
    }
    return table;
}

QString ScratchKey(const QByteArray& session, const QString& provider) {
    return QString::fromLatin1(session) + QLatin1Char('\n') + provider.toUpper();
}

}  // namespace

QByteArray TAppServerPeer::GetRecords(const QString& provider, const std::vector<TParamValue>& params,
                                      const QString& commandText, const QByteArray& session, const TPacketFlush& flush) {
    const TProviderDef* def = FindProvider(provider);
    if (!def) DatabaseError(QStringLiteral("Provider not found: %1").arg(provider));
    QString sql = def->sql;
    TSqlGuard guard = TSqlGuard::Trusted;
    if (!commandText.trimmed().isEmpty()) {
        if (!def->acceptsCommandText) DatabaseError(QStringLiteral("CommandText changes are not allowed"));
        sql = commandText;
        guard = TSqlGuard::SelectOnly;
    }
    if (sql.trimmed().isEmpty()) DatabaseError(QStringLiteral("No SQL statement available"));
    const QString kw = FirstKeyword(sql);
    if (kw != QLatin1String("SELECT") && kw != QLatin1String("WITH"))
        DatabaseError(QStringLiteral("Only a SELECT statement can be opened"));
    QStringList names;
    const QString positional = ToPositional(sql, &names);
    TStatement st(FDb, positional, guard);
    if (!sqlite3_stmt_readonly(st.Handle()) || st.ParamCount() != names.size())
        DatabaseError(QStringLiteral("Only a SELECT statement can be opened"));
    const QVariantList values = ValuesFor(names, params);
    for (qsizetype i = 0; i < values.size(); ++i) st.Bind(int(i + 1), values[i]);
    QString mainTable = def->mainTable;
    if (mainTable.isEmpty() && def->acceptsCommandText && !def->readOnly) {
        // A provider over the client's command text writes the table that
        // text reads, as long as the client reads one table only.
        mainTable = guard == TSqlGuard::SelectOnly ? SingleSourceTable(st) : QString();
        FScratchTables.insert(ScratchKey(session, def->name), mainTable);
    }
    return WritePacket(FDb, st, TPacketOptions{mainTable, def->keyFields}, flush);
}

// Only scans the text for parameter names and compiles nothing, so SQL errors do not show here. A
// commandText the provider does not accept is ignored, where GetRecords raises an error. A
// repeated name gives one entry per reference, which suits the positional match in ValuesFor.
std::vector<TParamValue> TAppServerPeer::GetParams(const QString& provider, const QString& commandText) {
    const TProviderDef* def = FindProvider(provider);
    if (!def) DatabaseError(QStringLiteral("Provider not found: %1").arg(provider));
    QString sql = def->sql;
    if (!commandText.trimmed().isEmpty() && def->acceptsCommandText) sql = commandText;
    QStringList names;
    ToPositional(sql, &names);
    std::vector<TParamValue> out;
    for (const QString& n : names) {
        TParamValue p;
        p.name = n;
        p.value = Null();
        for (const TProviderParam& d : def->params)
            if (d.name.compare(n, Qt::CaseInsensitive) == 0) p.type = d.type;
        out.push_back(p);
    }
    return out;
}

std::vector<TApplyError> TAppServerPeer::ApplyUpdates(const QString& provider, const TDelta& delta, int maxErrors,
                                                      const QByteArray& session) {
    const TProviderDef* def = FindProvider(provider);
    if (!def) DatabaseError(QStringLiteral("Provider not found: %1").arg(provider));
    QString mainTable = def->mainTable;
    if (mainTable.isEmpty() && def->acceptsCommandText)
        mainTable = FScratchTables.value(ScratchKey(session, def->name));
    if (def->readOnly || mainTable.isEmpty())
        DatabaseError(QStringLiteral("Provider %1 does not apply updates").arg(def->name));
    const std::vector<TTableColumn> columns = TableColumns(FDb, mainTable);
    if (columns.empty()) DatabaseError(QStringLiteral("Table %1 does not exist").arg(mainTable));

    // Delta fields that are columns of the main table; the others are not written.
    struct TMapped {
        int field;
        QString column;
        bool fixed;
    };
    std::vector<TMapped> mapped;
    for (size_t i = 0; i < delta.fields.size(); ++i)
        for (const TTableColumn& c : columns)
            if (!delta.fields[i].readOnly)
            if (c.name.compare(delta.fields[i].name, Qt::CaseInsensitive) == 0) {
                const TFieldType t = ColumnTypeFromDecl(c.declared).type;
                mapped.push_back({int(i), c.name,
                                  t == TFieldType::ftFixedChar || t == TFieldType::ftFixedWideChar});
            }
    QStringList keys = def->keyFields;
    if (keys.isEmpty()) {
        std::vector<const TTableColumn*> pk;
        for (const TTableColumn& c : columns)
            if (c.pk > 0) pk.push_back(&c);
        std::sort(pk.begin(), pk.end(), [](auto a, auto b) { return a->pk < b->pk; });
        for (auto* c : pk) keys << c->name;
    }
    std::vector<const TMapped*> keyFields;
    for (const QString& k : keys) {
        const TMapped* found = nullptr;
        for (const TMapped& m : mapped)
            if (m.column.compare(k, Qt::CaseInsensitive) == 0) found = &m;
        if (!found) DatabaseError(QStringLiteral("Unable to find record. No key specified"));
        keyFields.push_back(found);
    }

    auto stored = [](const TMapped& m, const QVariant& v) -> QVariant {
        if (VarIsClear(v)) return Null();
        if (m.fixed && v.metaType().id() == QMetaType::QString) {
            QString s = v.toString();
            while (s.endsWith(QLatin1Char(' '))) s.chop(1);
            return s;
        }
        return v;
    };
    auto value = [](const QVariantList& l, int i) { return i < l.size() ? l[i] : QVariant(); };
    // WHERE clause locating a row by the given values of the key fields.
    auto where = [&](const QVariantList& vals, QVariantList& binds) {
        QStringList parts;
        for (const TMapped* k : keyFields) {
            const QVariant v = value(vals, k->field);
            if (VarIsClear(v)) {
                parts << QuoteName(k->column) + QStringLiteral(" IS NULL");
            } else if (k->fixed) {
                parts << QStringLiteral("RTRIM(%1) = RTRIM(?)").arg(QuoteName(k->column));
                binds << v;
            } else {
                parts << QuoteName(k->column) + QStringLiteral(" = ?");
                binds << v;
            }
        }
        return parts.join(QStringLiteral(" AND "));
    };
    auto currentRow = [&](const QVariantList& keyVals) {
        QVariantList current;
        try {
            QStringList cols;
            for (const TMapped& m : mapped) cols << QuoteName(m.column);
            QVariantList binds;
            const QString w = where(keyVals, binds);
            const auto rows = QueryRows(
                FDb, QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(cols.join(QLatin1Char(',')), QuoteName(mainTable), w),
                binds);
            if (rows.empty()) return current;
            for (size_t i = 0; i < delta.fields.size(); ++i) current << Null();
            for (size_t j = 0; j < mapped.size(); ++j) current[mapped[j].field] = rows.front()[qsizetype(j)];
        } catch (const TSqliteError&) {
        }
        return current;
    };

    // One transaction per apply; whatever leaves early rolls it back.
    struct TTransaction {
        sqlite3* db;
        bool open = true;
        ~TTransaction() {
            if (open && !sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    };
    std::vector<TApplyError> errors;
    ExecSql(FDb, QStringLiteral("BEGIN IMMEDIATE"));
    TTransaction txn{FDb};
    for (size_t r = 0; r < delta.rows.size(); ++r) {
        const TDeltaRow& row = delta.rows[r];
        QString sql;
        QVariantList binds;
        if (row.kind == TDeltaRow::Insert) {
            QStringList cols, marks;
            for (const TMapped& m : mapped) {
                const QVariant v = value(row.newValues, m.field);
                if (!v.isValid()) continue;
                cols << QuoteName(m.column);
                marks << QStringLiteral("?");
                binds << stored(m, v);
            }
            sql = cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QuoteName(mainTable))
                                 : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                       .arg(QuoteName(mainTable), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        } else if (row.kind == TDeltaRow::Modify) {
            QStringList sets;
            for (const TMapped& m : mapped) {
                const QVariant v = value(row.newValues, m.field);
                if (!v.isValid()) continue;
                sets << QuoteName(m.column) + QStringLiteral(" = ?");
                binds << stored(m, v);
            }
            if (sets.isEmpty()) continue;  // nothing changed in this table
            sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                      .arg(QuoteName(mainTable), sets.join(QStringLiteral(", ")), where(row.oldValues, binds));
        } else {
            sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(QuoteName(mainTable), where(row.oldValues, binds));
        }
        TApplyError err;
        err.row = int(r);
        try {
            TStatement st(FDb, sql);
            for (qsizetype i = 0; i < binds.size(); ++i) st.Bind(int(i + 1), binds[i]);
            while (st.Step()) {
            }
            if (row.kind != TDeltaRow::Insert && sqlite3_changes(FDb) == 0) {
                err.message = QStringLiteral("Record not found or changed by another user");
                err.errorCode = SQLITE_NOTFOUND;
            }
        } catch (const TSqliteError& e) {
            err.message = e.text;
            err.errorCode = e.code;
        }
        if (err.message.isEmpty()) continue;
        // The row as the database now has it, for the reconcile handling.
        QVariantList keyVals = row.kind == TDeltaRow::Insert ? row.newValues : row.oldValues;
        err.current = currentRow(keyVals);
        errors.push_back(err);
        if (maxErrors >= 0 && int(errors.size()) > maxErrors) return errors;  // rolled back
    }
    if (sqlite3_get_autocommit(FDb)) DatabaseError(QStringLiteral("The transaction was aborted by the database"));
    ExecSql(FDb, QStringLiteral("COMMIT"));
    txn.open = false;
    return errors;
}
