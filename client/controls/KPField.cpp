#include "controls/KPField.h"

#include "core/Dialogs.h"
#include "core/Forms.h"
#include "resources/Glyphs.h"
#include "data/SClientDataSet.h"
#include "remote/DCOMConnection.h"

#include <QIcon>
#include <memory>

// Holds plain pointers, not ownership; a button takes itself out when destroyed, and Validar_Campo
// treats a null entry as no check.
std::array<TKPField*, TKPField::kMaxLupas + 1> Lupas{};
short gSiCantLupas = 0;
const QString TKPField::kParametro = QStringLiteral("P_KPFIELD_VALOR");

SClientDataSet& ValidacionDataSet() {
    // Created once and never deleted, so every validation reuses the same dataset and closes it
    // before setting a new statement.
    static SClientDataSet* ds = [] {
        auto* d = new SClientDataSet(nullptr);
        d->Name = QStringLiteral("CdsValidacion");
        d->ProviderName = QStringLiteral("DtsPTemporal");
        d->ReadOnly = true;
        return d;
    }();
    return *ds;
}

// The validation handler as installed on a field; it also keeps the field's
// former handlers, so a second registration never saves itself.
struct TValidarCampo {
    // Validar_Campo does not read these two copies; Conectar_Eventos takes them back when it
    // registers the field again.
    TFieldNotifyEvent AnteriorValidate;
    TFieldNotifyEvent AnteriorChange;
    void operator()(TField* f) const { TKPField::Validar_Campo(f); }
};

namespace {

void ErrorOK(const QString& texto) {
    MessageDlg(texto, TMsgDlgType::mtError, mbOK);
}

void CorrerGuardados(TKPField* boton, TField* campo) {
    if (!boton) return;
    // Both are copied before either runs, so a handler that changes the button's registration does
    // not alter this pair. The former OnChange runs here because registration empties the field's
    // own.
    const TFieldNotifyEvent v = boton->SavedOnValidate();
    const TFieldNotifyEvent c = boton->SavedOnChange();
    if (v) v(campo);
    if (c) c(campo);
}

}  // namespace

TKPField::TKPField(TComponent* AOwner, QWidget* parent) : QToolButton(parent), TComponent(AOwner) {
    if (parent) SetOwnerDeletes(false);
    setIcon(GlyphIcon(LoadBitmapResource(QStringLiteral("KPFIELD")), 2));
    setFixedSize(24, 21);
    connect(this, &QToolButton::clicked, this, Guarded([this] {
                if (OnClick) OnClick(this);
            }));
}

TKPField::~TKPField() {
    for (auto& l : Lupas)
        if (l == this) l = nullptr;
}

void TKPField::Inicializar() {
    SQL.clear();
    Valores.clear();
    Variables.clear();
    Destino.clear();
    Titulos.clear();
}

bool TKPField::Validar_Parametrizacion() {
    const QString n = Name;
    if (DataBaseName.trimmed().isEmpty()) {
        ErrorOK(QStringLiteral(" Error pendiente definir nombre de base de datos en [") + n + QStringLiteral("]"));
        return false;
    }
    if (!DataSet) {
        ErrorOK(QStringLiteral(" Error pendiente definir query destino en [") + n + QStringLiteral("]"));
        return false;
    }
    if (Variables.size() != Destino.size()) {
        ErrorOK(QStringLiteral(" Error en parametrización de componente [") + n +
                QStringLiteral("] número de campos en variables y destino deben ser iguales "));
        return false;
    }
    if (Variables.isEmpty()) {
        ErrorOK(QStringLiteral(" Error en parametrización de componente [") + n +
                QStringLiteral("] campos en variables y destino no definidos "));
        return false;
    }
    for (const QString& d : Destino) {
        if (!DataSet->FindField(d.trimmed())) {
            ErrorOK(QStringLiteral(" Error en parametrización de componente [") + n + QStringLiteral("] \r") +
                    QStringLiteral(" el campo [") + d.trimmed() + QStringLiteral("] no fue encontrado en query [") +
                    DataSet->Name + QStringLiteral("]"));
            return false;
        }
    }
    // Validar_Campo adds the dot itself: alias A and column COD give A.COD, so an alias that
    // brings its own dot would spoil the name.
    if (!AliasField.trimmed().isEmpty() && AliasField.contains(QLatin1Char('.'))) {
        ErrorOK(QStringLiteral(" Error en parametrización de componente [") + n + QStringLiteral("] \r") +
                QStringLiteral(" caracter [.] no valido en propiedad [AliasName] "));
        return false;
    }
    return true;
}

void TKPField::Conectar_Eventos() {
    gSiCantLupas = 0;
    for (TComponent* c : Application.Components()) {
        auto* forma = dynamic_cast<TForm*>(c);
        if (!forma) continue;
        for (TComponent* hijo : forma->Components()) {
            auto* boton = dynamic_cast<TKPField*>(hijo);
            if (!boton || !boton->Validate) continue;
            if (!boton->Validar_Parametrizacion()) {
                // The walk goes on after the request to end, so further badly configured buttons
                // are reported in the same run.
                Application.Terminate();
                continue;
            }
            ++gSiCantLupas;
            if (gSiCantLupas > kMaxLupas) {
                ErrorOK(QStringLiteral(" Error se ha superado el máximo número \r") +
                        QStringLiteral(" de componentes lupa por aplicación [") + QString::number(kMaxLupas) +
                        QStringLiteral("]"));
                Application.Terminate();
                continue;
            }
            TField* campo = boton->DataSet->FieldByName(boton->Destino.value(0).trimmed());
            // Without this case a second registration would save TValidarCampo as the former
            // handler, and CorrerGuardados would call the validation again without end.
            if (const auto* previo = campo->OnValidate.target<TValidarCampo>()) {
                // Registered before: keep the handlers it replaced back then.
                boton->FOnValidate = previo->AnteriorValidate;
                boton->FOnChange = previo->AnteriorChange;
            } else {
                boton->FOnValidate = campo->OnValidate;
                boton->FOnChange = campo->OnChange;
            }
            // Numbers start at 1, which leaves Tag 0 to mean no button; the third accepted button
            // gets Tag 3 and Lupas[3].
            campo->Tag = gSiCantLupas;
            campo->OnChange = nullptr;
            campo->OnValidate = TValidarCampo{boton->FOnValidate, boton->FOnChange};
            Lupas[size_t(gSiCantLupas)] = boton;
        }
    }
}

// Parentheses keep an OR in the existing conditions together. With COD = :P added, WHERE A = 1 OR
// B = 2 ORDER BY C becomes WHERE COD = :P AND ( A = 1 OR B = 2 ) ORDER BY C; without them B = 2
// alone would satisfy the check.
QStringList TKPField::SQLValidacion(const QStringList& sql, const QString& condicion) {
    QStringList r = sql;
    for (int i = 0; i < r.size(); ++i) {
        const qsizetype w = r[i].toUpper().indexOf(QStringLiteral("WHERE"));
        if (w < 0) continue;
        // The existing conditions run from after WHERE up to ORDER BY or
        // GROUP BY (or the end of the statement): they go in parentheses.
        int fin = -1;
        qsizetype finPos = -1;
        for (int j = i; j < r.size() && fin < 0; ++j) {
            const QString u = r[j].toUpper();
            const qsizetype desde = j == i ? w + 5 : 0;
            for (const QString& clave : {QStringLiteral("ORDER BY"), QStringLiteral("GROUP BY")}) {
                const qsizetype p = u.indexOf(clave, desde);
                if (p >= 0 && (finPos < 0 || p < finPos)) finPos = p;
            }
            if (finPos >= 0) fin = j;
        }
        if (fin < 0) {
            r.last() += QStringLiteral(" )");
        } else {
            r[fin].insert(finPos, QStringLiteral(") "));
        }
        // Inserted last, because on a shared line the closing parenthesis lies further right and
        // finPos would be wrong after this insertion.
        r[i].insert(w + 5, QStringLiteral(" ") + condicion + QStringLiteral(" AND ( "));
        return r;
    }
    r << QStringLiteral("WHERE ") + condicion;
    return r;
}

void TKPField::Validar_Campo(TField* Sender) {
    TField* campo = Sender;
    if (!campo) return;
    // A Tag of 1000 or more runs the former handlers without a query: 1003 means button 3, while
    // 1000 gives index 0 and does nothing.
    if (campo->Tag >= 1000) {
        const int i = campo->Tag - 1000;
        CorrerGuardados(i >= 1 && i <= kMaxLupas ? Lupas[size_t(i)] : nullptr, campo);
        return;
    }
    const int i = campo->Tag;
    TKPField* boton = i >= 1 && i <= kMaxLupas ? Lupas[size_t(i)] : nullptr;
    if (!boton) return;
    const QVariant nuevo = campo->Value();
    if (VarIsNull(nuevo) || !nuevo.isValid()) {
        // A null value is accepted without a query; the former handlers still run.
        boton->LookUpValue.clear();
        CorrerGuardados(boton, campo);
        return;
    }
    // Called before SQL, Variables and AliasField are read, so the handler can rewrite them for
    // this value.
    if (boton->AssignSQL) boton->AssignSQL(boton);

    QString columna = boton->Variables.value(0).trimmed();
    if (!boton->AliasField.trimmed().isEmpty()) columna = boton->AliasField.trimmed() + QLatin1Char('.') + columna;
    const QString condicion = columna + QStringLiteral(" = :") + kParametro;

    TField* destino = boton->DataSet ? boton->DataSet->FindField(boton->Destino.value(0).trimmed()) : nullptr;
    const TFieldType tipo = destino ? destino->DataType() : campo->DataType();
    const bool comoTexto = IsStringType(tipo) || tipo == TFieldType::ftDate || tipo == TFieldType::ftTime ||
                           tipo == TFieldType::ftDateTime;

    SClientDataSet& ds = ValidacionDataSet();
    // Closes the shared dataset on every way out, exceptions included.
    struct Cerrar {
        SClientDataSet& d;
        ~Cerrar() { d.Close(); }
    } cerrar{ds};
    ds.Close();
    ds.SetRemoteServer(boton->Servidor);
    ds.SetCommandText(SQLValidacion(boton->SQL, condicion).join(QStringLiteral("\r\n")));
    if (TParam* p = ds.Params.FindParam(kParametro)) {
        if (comoTexto)
            p->SetAsString(campo->Text());
        else
            p->SetValue(nuevo);
    }
    ds.Open();
    ds.First();
    if (ds.IsEmpty()) {
        ErrorOK(QStringLiteral(" Valor para campo [") + campo->DisplayLabel() + QStringLiteral("] no valido "));
        // AbortOnError only decides whether the field is set to null first; Abort() follows in
        // both cases.
        if (!boton->AbortOnError) campo->SetValue(Null());
        Abort();
    }
    if (!boton->LookUpField.isEmpty()) {
        if (TField* lf = ds.FindField(boton->LookUpField.trimmed()))
            boton->LookUpValue = lf->AsString();
        else
            ErrorOK(QStringLiteral(" Error de parametrización de componente [") + boton->Name +
                    QStringLiteral("] campo LookUpField [") + boton->LookUpField +
                    QStringLiteral("] no encontrado en query de consulta "));
    } else {
        boton->LookUpValue.clear();
    }
    // LookUpValue is already a copied text here, so the former handlers can read it, and a handler
    // that sets another validated field may reuse the shared dataset.
    CorrerGuardados(boton, campo);
}
