#include "controls/KSDBQbe.h"

#include "core/Application.h"
#include "resources/Glyphs.h"
#include "controls/UGNDLG.h"
#include "dataset/DBClient.h"
#include "dataset/DB.h"

#include <QHash>

using namespace KDBQBE;

TKSDBQbe::TKSDBQbe(TComponent* AOwner, QWidget* parent)
    : QToolButton(parent), TComponent(AOwner), FLink(std::make_unique<TDataSource>()) {
    SetOwnerDeletes(false);
    setFixedSize(28, 28);
    SetFlat(true);
    SetGlyph(LoadBitmapResource(QStringLiteral("QBE")));
    SetHint(QStringLiteral("Query By Example"));
    connect(this, &QToolButton::clicked, this, Guarded([this] { Click(); }));
}

TKSDBQbe::~TKSDBQbe() = default;

TDataSet* TKSDBQbe::Dataset() const { return FLink->DataSet(); }

void TKSDBQbe::SetDataset(TDataSet* ds) {
    if (ds != FLink->DataSet()) FLink->SetDataSet(ds);
}

void TKSDBQbe::SetGlyph(const QPixmap& bitmap) {
    FGlyph = bitmap;
    const QIcon icon = GlyphIcon(bitmap, NumGlyphs);
    setIcon(icon);
    if (!icon.isNull()) setIconSize(icon.availableSizes().value(0));
}

// Null for no dataset as well as for one of another kind. CommandText then reads as empty and
// SetCommandText does nothing, so such a dataset is closed and reopened with its own statement.
TClientDataSet* TKSDBQbe::ClientDataSet() const { return dynamic_cast<TClientDataSet*>(Dataset()); }

QString TKSDBQbe::CommandText() const {
    auto* cds = ClientDataSet();
    return cds ? cds->CommandText() : QString();
}

void TKSDBQbe::SetCommandText(const QString& t) {
    if (auto* cds = ClientDataSet()) cds->SetCommandText(t);
}

void TKSDBQbe::AnalizarComando() { KDBQBE::AnalizarComando(CommandText(), FAnalisis); }

namespace {
// The base text as a one-line list keeps it: the text, then a line break.
QString ComoTextoDeLista(const QString& c) {
    if (c.isEmpty() || c.endsWith(QLatin1Char('\n'))) return c;
    return c + QStringLiteral("\r\n");
}
}  // namespace

// Call it while the dataset holds its base statement: the text is stored as the start of every
// later query. A call also drops the typed criteria, and is the way to take over a new base text,
// as Click stores it just once.
void TKSDBQbe::Inicializar(bool Auditor) {
    FArCampos.clear();
    FSiCantCampos = 0;
    FAuditor = Auditor;
    FAnalisis.FExJoin = false;
    FAnalisis.FExAlias = false;
    // With Refrescar the analysis is left to Kquery and KqueryJoin, which repeat it on each run.
    if (!Refrescar) AnalizarComando();
    FSQLOrig = ComoTextoDeLista(CommandText());
    FInicializo = true;
}

// Both callers have checked that a dataset is assigned. For a dataset that is not a
// TClientDataSet, texto is not applied and serves just the error message.
void TKSDBQbe::AbrirGuardado(const QString& texto) {
    TDataSet* ds = Dataset();
    // A failure while the final text is set or the dataset opened names the
    // criterion that failed; the dataset stays closed with that text.
    try {
        if (ClientDataSet()) SetCommandText(texto);
        ds->Open();
    } catch (...) {
        const auto e = ToException(std::current_exception());
        FMensaje = e->Message() + QLatin1Char('\r') + QStringLiteral("Criterio de Busqueda :") + QLatin1Char('\r') +
                   (ClientDataSet() ? CommandText() : texto);
        throw Exception(FMensaje);
    }
}

void TKSDBQbe::Kquery(const QString& pStConsulta) {
    TDataSet* ds = Dataset();
    if (!ds) return;
    ds->Close();
    const bool cliente = ClientDataSet() != nullptr;
    if (cliente) {
        SetCommandText(QString());
        SetCommandText(FSQLOrig);
    }
    if (Refrescar) AnalizarComando();
    // An empty code or 0 stands for no company condition. The condition is put in upper case on
    // its own, so the base text keeps its case.
    if (cliente && !FCodEmpr.isEmpty() && FCodEmpr != QLatin1String("0"))
        SetCommandText(Trim(CommandText()) +
                       CondicionEmpresa(Tag, FAnalisis.FExJoin || FAnalisis.FExAlias, FAnalisis.GStTabEmpr, FCodEmpr)
                           .toUpper());
    // Runs with the company condition in place but before the criteria are added; the text is read
    // again afterwards, so changes the handler makes to it are kept.
    if (OnSetupParametros) OnSetupParametros();
    AbrirGuardado(Trim(CommandText()) + pStConsulta);
}

// Looks at the list built by ArmarListaCampos, so it depends on that having run. A substring test
// finds the column with or without a table prefix.
bool TKSDBQbe::TieneNroCont() const {
    for (const auto& c : FArCampos)
        if (c.lStNombCampo.toUpper().contains(QLatin1String("NRO_CONT"))) return true;
    return false;
}

void TKSDBQbe::AgregarFiltro(const QString& tabla, QString& JN, const QString& columna, const QString& valor) const {
    KDBQBE::AgregarFiltro(tabla, JN, columna, valor);
}

void TKSDBQbe::KqueryJoin(const QString& pStConsulta) {
    TDataSet* ds = Dataset();
    if (!ds) return;
    ds->Close();
    const bool cliente = ClientDataSet() != nullptr;
    if (cliente) SetCommandText(QString());
    const QString B = FSQLOrig;
    const qsizetype posFrom = B.toUpper().indexOf(QLatin1String("FROM"));
    QString F = Trim(posFrom >= 0 ? B.mid(posFrom) : QString());
    QString JN;
    if (Refrescar) {
        // The analysis reads the base text, which the dataset no longer holds.
        KDBQBE::AnalizarComando(B, FAnalisis);
    }
    // The first table's name (the suite's table names have eight characters).
    const qsizetype blanco = F.indexOf(QLatin1Char(' '));
    // Nine characters cover the blank and an eight-character name: FROM NM_TABLA A gives NM_TABLA.
    const QString N = Trim(blanco >= 0 ? F.mid(blanco, 9) : QString());
    // Without a prefix the first table's own name qualifies the columns.
    QString T = Trim(FAnalisis.GStTabEmpr).isEmpty() ? N : FAnalisis.GStTabEmpr;

    const bool conEmpresa = HayEmpresa(FCodEmpr);
    const QString codEmpr = Trim(FCodEmpr);
    // K opens the conditions. For company 5 and prefix A it is WHERE A.COD_EMPR =5 with Tag 0, or
    // AND A.COD_EMPR = 5 otherwise. Without a company it is the bare WHERE or AND, and the first
    // condition in JN completes it, which is why the parts below add their own AND depending on
    // conEmpresa.
    QString K;
    if (conEmpresa)
        K = (Tag == 0 ? QStringLiteral(" WHERE ") + T + QStringLiteral(".COD_EMPR =") + codEmpr
                      : QStringLiteral(" AND ") + T + QStringLiteral(".COD_EMPR = ") + codEmpr)
                .toUpper();
    else
        K = Tag == 0 ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");

    bool hayContrato = false;
    for (const auto& v : FFiltrosContrato) hayContrato = hayContrato || !Trim(v).isEmpty();
    // Status letters bring in the contract table even when the contract filter is off or all its
    // values are blank.
    if ((FBoFiltroAdicionalContr && hayContrato) || !FStValorIndicador.isEmpty()) {
        if (!F.toUpper().contains(QLatin1String("NM_CONTR"))) F += QStringLiteral(", NM_CONTR");
        if (conEmpresa) JN += QStringLiteral(" AND ");
        JN += QLatin1Char(' ') + T + QStringLiteral(".COD_EMPR = NM_CONTR.COD_EMPR AND");
        // With a contract number among the fields the rows match contract by contract; otherwise
        // the employee number joins without it, and an employee with several contracts can yield
        // several rows.
        if (TieneNroCont())
            JN += QLatin1Char(' ') + T + QStringLiteral(".COD_EMPL = NM_CONTR.COD_EMPL AND") + QLatin1Char(' ') + T +
                  QStringLiteral(".NRO_CONT = NM_CONTR.NRO_CONT");
        else
            JN += QLatin1Char(' ') + T + QStringLiteral(".COD_EMPL = NM_CONTR.COD_EMPL");
        // The contract values join whenever this part runs, also when only
        // the status letters brought it in.
        const auto& cols = ColumnasContrato();
        for (int i = 0; i < cols.size(); ++i)
            AgregarFiltro(QStringLiteral("NM_CONTR"), JN, cols[i], FFiltrosContrato.value(i));
        const QString lista = ListaIndicador(FStValorIndicador);
        if (!lista.isEmpty()) JN += QStringLiteral(" AND NM_CONTR.IND_ACTI in ") + lista;
    }

    bool hayEmpleado = false;
    for (const auto& v : FFiltrosEmpleado) hayEmpleado = hayEmpleado || !Trim(v).isEmpty();
    if (FBoFiltroAdicionalEmple && hayEmpleado) {
        if (!F.toUpper().contains(QLatin1String("BI_EMPLE"))) F += QStringLiteral(", BI_EMPLE");
        // The personal part joins the contract part, when there is one, with AND.
        if (conEmpresa || !JN.isEmpty()) JN += QStringLiteral(" AND ");
        if (ds->FindField(QStringLiteral("COD_EMPR")) && conEmpresa)
            JN += QLatin1Char(' ') + T + QStringLiteral(".COD_EMPR = BI_EMPLE.COD_EMPR AND");
        JN += QLatin1Char(' ') + T + QStringLiteral(".COD_EMPL = BI_EMPLE.COD_EMPL");
        const auto& cols = ColumnasEmpleado();
        for (int i = 0; i < cols.size(); ++i)
            AgregarFiltro(QStringLiteral("BI_EMPLE"), JN, cols[i], FFiltrosEmpleado.value(i));
    }

    // Without contract numbers the joined query yields distinct employee numbers for the IN below,
    // so several contracts of one employee do not repeat rows in the result.
    const QString P = TieneNroCont() ? QStringLiteral("SELECT ") + T + QStringLiteral(".*")
                                     : QStringLiteral("SELECT DISTINCT ") + T + QStringLiteral(".COD_EMPL");
    SetCommandText(P + QLatin1Char(' ') + F + QLatin1Char(' ') + K + QLatin1Char(' ') + JN);
    if (OnSetupParametros) OnSetupParametros();
    if (TieneNroCont()) {
        AbrirGuardado(CommandText() + QLatin1Char(' ') + pStConsulta);
    } else {
        // For table NM_TABLA, prefix A, company 5 and Tag 0 the result is, spaces aside, SELECT
        // A.* FROM NM_TABLA A WHERE A.COD_EMPR =5 AND A.COD_EMPL IN ( inner query ) followed by
        // the criteria.
        const QString Q = QStringLiteral("( ") + CommandText() + QLatin1Char(')');
        // The outer query has no WHERE of its own: the company condition
        // starts one when it is a WHERE, else the query starts its own.
        QString KExterior;
        if (conEmpresa && Tag == 0)
            KExterior = QLatin1Char(' ') + K + QLatin1Char(' ') + QStringLiteral(" AND ");
        else if (conEmpresa)
            KExterior = (QStringLiteral(" WHERE ") + T + QStringLiteral(".COD_EMPR = ") + codEmpr).toUpper() +
                        QStringLiteral(" AND ");
        else
            KExterior = QStringLiteral(" WHERE ");
        AbrirGuardado(QStringLiteral("SELECT ") + T + QStringLiteral(".* ") + QLatin1Char(' ') +
                      QStringLiteral("FROM ") + N + QLatin1Char(' ') + T + KExterior + T +
                      QStringLiteral(".COD_EMPL IN ") + Q + QLatin1Char(' ') + pStConsulta);
    }
}

// Rebuilds FArCampos from the dataset's present fields while carrying over what was typed before,
// so the dialog gets the last criteria again. Order matters: the exclusion list is settled first,
// then the values are saved, then the list is emptied.
void TKSDBQbe::ArmarListaCampos() {
    TDataSet* ds = Dataset();
    // CAS_CONT is offered exactly when the dataset shows it.
    const QString casCont = QStringLiteral("CAS_CONT");
    TField* fCas = ds ? ds->FindField(casCont) : nullptr;
    auto posExcluida = [&](const QString& nombre) {
        for (int i = 0; i < FCamposExcluir.size(); ++i)
            if (Trim(FCamposExcluir[i]).compare(nombre, Qt::CaseInsensitive) == 0) return i;
        return -1;
    };
    if (fCas && fCas->Visible) {
        for (int i; (i = posExcluida(casCont)) >= 0;) FCamposExcluir.removeAt(i);
    } else if (posExcluida(casCont) < 0) {
        FCamposExcluir << casCont;
    }

    // The typed criteria, by column without its prefix.
    QHash<QString, TValorCampo> recordados;
    for (const auto& c : FArCampos) {
        if (Trim(c.lStValoCampo).isEmpty()) continue;
        QString clave = c.lStNombCampo;
        const qsizetype punto = clave.indexOf(QLatin1Char('.'));
        // A.COD_EMPL becomes COD_EMPL, the form in which the field loop looks values up again.
        if (punto >= 0) clave = clave.mid(punto + 1, 8);
        recordados.insert(Trim(clave).toUpper(), TValorCampo{Trim(c.lStValoCampo)});
    }

    FArCampos.clear();
    if (ds) {
        const QStringList auditoria = {QStringLiteral("ACT_USUA"), QStringLiteral("ACT_HORA"),
                                       QStringLiteral("ACT_ESTA")};
        for (int i = 0; i < ds->FieldCount(); ++i) {
            TField* f = ds->Fields()[i];
            const QString nombre = f->FieldName().toUpper();
            if (nombre == QLatin1String("COD_EMPR") && !Refrescar) continue;
            if (f->FieldKind != TFieldKind::fkData) continue;
            // Tests the exact class name, so a memo field with a class name of its own still
            // passes and gets type M below.
            if (Trim(f->ClassName()).toUpper() == QLatin1String("TBLOBFIELD")) continue;
            if (!f->Visible) continue;
            if (nombre == QLatin1String("ADJ_GUID")) continue;
            if (posExcluida(Trim(f->FieldName())) >= 0) continue;
            if (!FAuditor && auditoria.contains(nombre)) continue;

            TArCampos r;
            const QString prefijado =
                FAnalisis.FExAlias ? FAnalisis.GStTabEmpr + QLatin1Char('.') + f->FieldName() : f->FieldName();
            // The index i counts skipped fields too, so it stays aligned with the select list: the
            // field at index 2 takes the third item.
            if (FAnalisis.FExJoin) {
                // By position in the select list; a "*" item or a list shorter
                // than the fields gives no column name, so the field's own is used.
                const QString item = FAnalisis.FCampos.value(i);
                const bool util = !item.isEmpty() && item != QLatin1String("*") && !item.endsWith(QLatin1String(".*"));
                r.lStNombCampo = util ? item
                                 : Trim(FAnalisis.GStTabEmpr).isEmpty()
                                     ? f->FieldName()
                                     : FAnalisis.GStTabEmpr + QLatin1Char('.') + f->FieldName();
            } else {
                r.lStNombCampo = prefijado;
            }
            r.lStDescCampo = f->DisplayLabel();
            r.lStValoCampo = recordados.value(nombre).VAL_CAMP;
            switch (f->DataType()) {
            case TFieldType::ftString: r.lStTipoCampo = QStringLiteral("S"); break;
            case TFieldType::ftDate:
            case TFieldType::ftDateTime: r.lStTipoCampo = QStringLiteral("D"); break;
            case TFieldType::ftMemo: r.lStTipoCampo = QStringLiteral("M"); break;
            default: r.lStTipoCampo = QStringLiteral("I"); break;
            }
            FArCampos.push_back(r);
        }
    }
    FSiCantCampos = short(FArCampos.size());
}

bool TKSDBQbe::LlamarDialogo(QString& criterios) {
    // One dialog per run, owned by the button's owner and freed after it.
    KQBE = new TKQBE(Owner() ? Owner() : &Application);
    // Frees the dialog on every way out, an exception included, and leaves no dangling KQBE.
    struct TLibera {
        ~TLibera() {
            delete KQBE;
            KQBE = nullptr;
        }
    } libera;
    FStValorIndicador = FStValorIndicador.left(255);
    return KQBE->FboGn_LlamarQBE(FAnalisis.FBoBiEmple, FAnalisis.FBoNmContr, PermiteFiltro, FTabla,
                                 FBoFiltroAdicionalContr, FBoFiltroAdicionalEmple, FFiltrosContrato, FFiltrosEmpleado,
                                 FStValorIndicador, FArCampos, FSiCantCampos, short(FConWhere ? 1 : 0), criterios,
                                 Restingir, PregTodo, FormatoFecha());
}

void TKSDBQbe::Click() {
    // Runs before the dataset is looked at, so the handler can still assign it or call
    // Inicializar.
    if (OnClick) OnClick(this);
    if (!Dataset()) return;
    // Skipped after Inicializar or an earlier click: by then the dataset's text may already
    // contain criteria.
    if (!FInicializo) {
        if (!Refrescar) AnalizarComando();
        FSQLOrig = ComoTextoDeLista(CommandText());
        FInicializo = true;
    }
    // True when neither a company condition nor the base text has started a WHERE; with Tag 1 it
    // is false whatever the company.
    FConWhere = !HayEmpresa(FCodEmpr) && Tag == 0;
    FTabla = FAnalisis.GStTabEmpr.left(255);
    ArmarListaCampos();
    QString criterios;
    // A false result ends the click before the dataset is closed or its text changed.
    if (!LlamarDialogo(criterios)) return;
    if (!FBoFiltroAdicionalContr && !FBoFiltroAdicionalEmple && FStValorIndicador.isEmpty())
        Kquery(criterios);
    else
        KqueryJoin(criterios);
}
