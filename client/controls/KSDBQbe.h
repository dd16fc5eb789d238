#pragma once
// The kit's query-by-example button. It keeps a copy of its dataset's
// command text (the base text), analyses it (FROM tables, alias, join, select
// list) and reruns it on demand with the current company's condition and a
// further condition appended. A click lists the dataset's offered fields and
// runs the query-by-example dialog, then reruns the base text with the
// criteria the user typed.
#include "core/Component.h"
#include "controls/KSDBQbeTexto.h"

#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <functional>
#include <memory>
#include <vector>

class TDataSet;
class TDataSource;
class TClientDataSet;

// The remembered criterion of one field while the field list is rebuilt.
struct TValorCampo {
    QString VAL_CAMP;
};

using TSetupParametros = std::function<void()>;

class TKSDBQbe : public QToolButton, public TComponent {
    Q_OBJECT
public:
    VESTREL_COMPONENT(TKSDBQbe)
    explicit TKSDBQbe(TComponent* AOwner = nullptr, QWidget* parent = nullptr);
    ~TKSDBQbe() override;

    // Published properties.
    bool PermiteFiltro = false;
    QString FormatoFecha() const { return FFormatoFecha; }
    void SetFormatoFecha(const QString& f) { FFormatoFecha = f; }
    TDataSet* Dataset() const;
    void SetDataset(TDataSet* ds);
    TDataSet* PublishedDataSet() const override { return Dataset(); }
    bool Refrescar = false;
    bool Restingir = false;
    bool PregTodo = false;
    bool SQLUpperCase = false;
    const QStringList& ExcluirCampos() const { return FCamposExcluir; }
    void SetExcluirCampos(const QStringList& lines) { FCamposExcluir = lines; }
    TSetupParametros OnSetupParametros;
    // The form's click handler, run first by a click.
    TNotifyEvent OnClick;

    bool Flat() const { return autoRaise(); }
    void SetFlat(bool f) { setAutoRaise(f); }
    const QPixmap& Glyph() const { return FGlyph; }
    void SetGlyph(const QPixmap& bitmap);
    int NumGlyphs = 2;
    QString Hint() const { return toolTip(); }
    void SetHint(const QString& h) { setToolTip(h); }
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool e) { setEnabled(e); }

    // The company whose condition every run appends: decimal digits; "" or
    // "0" means none. Written by the company change.
    QString FCodEmpr;

    // Empties the field list, drops the analysis, analyses the command text
    // (unless Refrescar) and captures it as the base text.
    void Inicializar(bool Auditor);
    // Reruns the base text with the company condition and pStConsulta.
    void Kquery(const QString& pStConsulta);
    // The same with the contract, personal-data and status filters.
    void KqueryJoin(const QString& pStConsulta);
    // The query-by-example run (also called by code).
    void Click();

    // The internal steps, public for the forms and the dialog.
    void AnalizarComando();
    void ArmarListaCampos();
    void AgregarFiltro(const QString& tabla, QString& JN, const QString& columna, const QString& valor) const;
    bool TieneNroCont() const;

    // What the analysis and the last run left, for the dialog and the forms.
    const TAnalisisComando& Analisis() const { return FAnalisis; }
    const QString& GStTabEmpr() const { return FAnalisis.GStTabEmpr; }
    const QString& FMensajeError() const { return FMensaje; }
    QString SQLOrig() const { return FSQLOrig; }
    bool Inicializo() const { return FInicializo; }
    bool Auditor() const { return FAuditor; }
    std::vector<TArCampos>& gArCampos() { return FArCampos; }
    short gSiCantCampos() const { return FSiCantCampos; }
    // The WHERE flag of the last click: the criteria must begin with WHERE.
    bool ConWhere() const { return FConWhere; }
    const QString& FStTabla() const { return FTabla; }

    // The dialog's filter values, handed to it and back by each click.
    bool FBoFiltroAdicionalContr = false;
    bool FBoFiltroAdicionalEmple = false;
    QString FStValorIndicador;
    QStringList FFiltrosContrato = QStringList(20);  // FCodCarg ... FFecCont
    QStringList FFiltrosEmpleado = QStringList(8);   // FNomEmpl ... FEstCivi

protected:
    // Runs the query-by-example dialog over the field list; true when the
    // user accepted, with the criteria text filled.
    virtual bool LlamarDialogo(QString& criterios);

private:
    TClientDataSet* ClientDataSet() const;
    QString CommandText() const;
    void SetCommandText(const QString& t);
    void AbrirGuardado(const QString& texto);

    std::unique_ptr<TDataSource> FLink;  // follows the dataset's lifetime
    TAnalisisComando FAnalisis;
    QString FSQLOrig;  // the base text, ending with a line break
    QString FMensaje;
    bool FAuditor = false;
    bool FInicializo = false;
    std::vector<TArCampos> FArCampos;
    short FSiCantCampos = 0;
    QStringList FCamposExcluir;
    QString FFormatoFecha;
    QPixmap FGlyph;
    bool FConWhere = false;
    QString FTabla;
};
