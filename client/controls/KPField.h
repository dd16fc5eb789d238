#pragma once
// The list-of-values button ("lupa"). It carries everything a lookup needs:
// the query lines, the query columns wanted, the dataset fields that receive
// them, the column titles, the dialog caption, the target dataset and the
// server connection. The button does nothing itself when clicked: the
// form's OnClick fills the definition and hands the button to the lookup
// dialog (FboCapturaKPField).
//
// Validation mode: Conectar_Eventos registers every button with Validate set
// on the forms of the application; a value typed into the first target field
// is then checked against the lookup query.
#include "core/Component.h"
#include "dataset/DB.h"

#include <QString>
#include <QStringList>
#include <QToolButton>
#include <array>

class TDCOMConnection;
class SClientDataSet;

class TKPField : public QToolButton, public TComponent {
    Q_OBJECT
    // Published, so that the language component translates the column titles.
    Q_PROPERTY(QStringList Titulos MEMBER Titulos)
public:
    VESTREL_COMPONENT(TKPField)
    explicit TKPField(TComponent* AOwner = nullptr, QWidget* parent = nullptr);
    ~TKPField() override;

    // The five lists; the setters copy the lines.
    QStringList Variables, Valores, SQL, Destino, Titulos;
    void SetVariables(const QStringList& l) { Variables = l; }
    void SetValores(const QStringList& l) { Valores = l; }
    void SetSQL(const QStringList& l) { SQL = l; }
    void SetDestino(const QStringList& l) { Destino = l; }
    void SetTitulos(const QStringList& l) { Titulos = l; }
    QString Titulo = QStringLiteral(" Lista de Valores ");
    TDataSet* DataSet = nullptr;
    TDataSet* PublishedDataSet() const override { return DataSet; }
    TDCOMConnection* Servidor = nullptr;
    QString DataBaseName;
    QString AliasField;
    TNotifyEvent AssignSQL;
    bool Validate = false;
    bool AbortOnError = false;
    QString LookUpField;
    QString LookUpValue;

    // The form's click handler.
    TNotifyEvent OnClick;

    // Empties SQL, Valores, Variables, Destino and Titulos.
    void Inicializar();
    // Registers the validating buttons of every form of the application.
    void Conectar_Eventos();
    // The configuration check of the validation mode (shows the first failure).
    bool Validar_Parametrizacion();
    // The target field's validation handler.
    static void Validar_Campo(TField* Sender);
    // The statement of a validation: the SQL lines with the key condition
    // put after the first WHERE (the existing conditions in parentheses), or
    // a WHERE line appended. `parametro` names the bound value.
    static QStringList SQLValidacion(const QStringList& sql, const QString& condicion);

    // The field handlers the registration replaced.
    TFieldNotifyEvent SavedOnValidate() const { return FOnValidate; }
    TFieldNotifyEvent SavedOnChange() const { return FOnChange; }

    static constexpr int kMaxLupas = 30;
    static const QString kParametro;  // name of the validation's bound value

private:
    friend struct TValidarCampo;
    TFieldNotifyEvent FOnValidate;
    TFieldNotifyEvent FOnChange;
};

// The registration table of the validation mode (1 to 30; entry 0 unused).
extern std::array<TKPField*, TKPField::kMaxLupas + 1> Lupas;
extern short gSiCantLupas;
// The dataset the validation queries run on (created on first use).
SClientDataSet& ValidacionDataSet();
