#pragma once
// The root form of the suite's client programs: a toolbox of helpers for its
// descendants (remote calls, variant arrays, layout, enabling, page tabs, an
// option dialog, the export-detail list) and the language start. Also the
// process-wide list of application-global components.
#include "core/Forms.h"
#include "core/Variant.h"

#include <QColor>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class IAppServer;
class QTabWidget;
class QWidget;
class TClientDataSet;
class TDataSet;
class TDCOMConnection;

// ---- application-global components -----------------------------------------

// A list of component references, possibly with empty slots. The list owns
// its entries: freeing it frees every entry still present, last first.
class TKListComponents {
public:
    TKListComponents() = default;
    ~TKListComponents();
    TKListComponents(const TKListComponents&) = delete;
    TKListComponents& operator=(const TKListComponents&) = delete;

    // Appends an empty slot and returns its index; store into it with SetItem.
    int Add();
    int Count() const { return int(FItems.size()); }
    TComponent* Items(int index) const;
    void SetItem(int index, TComponent* c);
    // Forgets an entry without freeing it (for an entry freed elsewhere).
    void Extract(TComponent* c);

    // The first present entry whose trimmed, upper-cased name equals aName
    // trimmed and upper-cased; nullptr when none.
    TComponent* ItemByName(const QString& aName) const;
    template <class T>
    bool ItemIs(const QString& aName) const { return dynamic_cast<T*>(ItemByName(aName)) != nullptr; }
    template <class T>
    bool ItemIs(int aIndex) const { return dynamic_cast<T*>(Items(aIndex)) != nullptr; }

private:
    std::vector<TComponent*> FItems;
};

// The one instance; created and freed by the process form.
extern TKListComponents* gKListComponents;

// ---- export-detail list ----------------------------------------------------

struct TKDatasetToExportItem {
    QString FTitulo;
    QString FSQLInicial;
    TClientDataSet* FDataSet = nullptr;
    TNotifyEvent FOnBeforeExport;
};

class TKDatasetToExportList {
public:
    TKDatasetToExportList() = default;
    ~TKDatasetToExportList();
    TKDatasetToExportList(const TKDatasetToExportList&) = delete;
    TKDatasetToExportList& operator=(const TKDatasetToExportList&) = delete;

    // Appends an item for a dataset not yet listed and returns its index; a
    // dataset already listed is not added again and its present index is
    // returned.
    int Add(TClientDataSet* aDataset, const QString& aTitulo, TNotifyEvent aOnBeforeExport = {});
    int IndexOf(const TClientDataSet* aDataset) const;
    int Count() const { return int(FItems.size()); }
    const TKDatasetToExportItem& Items(int index) const { return *FItems.at(size_t(index)); }
    void Delete(int index);
    // The non-blank extra titles, trimmed, then every item's title in order.
    QStringList Titulos(const QStringList& extra = {}) const;

private:
    std::vector<std::unique_ptr<TKDatasetToExportItem>> FItems;
};

// Created on first use; lives to the end of the process.
extern TKDatasetToExportList* gKDatasetToExportList;

// ---- the form ----------------------------------------------------------------

// The translation call of the language start: sends [language, program] to
// the translation service at `url` (Especificacion) and answers its result.
using TEspecificacionCall =
    std::function<int(const QString& url, const QVariant& dataIn, QVariant& dataOut, QString& error)>;

class TFrmCliAncestro : public TForm {
    Q_OBJECT
public:
    VESTREL_COMPONENT(TFrmCliAncestro)
    explicit TFrmCliAncestro(TComponent* owner = &Application, QWidget* parent = nullptr);
    ~TFrmCliAncestro() override;

    // The translation client the language start uses; tests may replace it
    // (an empty function restores the service client).
    static void SetEspecificacionCall(TEspecificacionCall call);

    // Generic server call through the server method Generic: the request is
    // [FunctionName, pDataIn...]; the answer's element 0 is the error text and
    // elements 1..m the data. Never raises: a failure answers 1 with a text.
    static int ExecRemoteFunctionTS(IAppServer* server, const QString& FunctionName, const QVariant& pDataIn,
                                    QVariant& pDataOut, QString& pStError);
    static int ExecRemoteFunctionTS(TDCOMConnection* DCOMConn, const QString& FunctionName, const QVariant& pDataIn,
                                    QVariant& pDataOut, QString& pStError);
    static int ExecRemoteFunction(TDCOMConnection* DCOMConn, const QString& FunctionName, const QVariant& pDataIn,
                                  QVariant& pDataOut, QString& pStError);

    // Element ValIndex of an array Value when present and neither empty nor
    // null; else DefaultValue when that is neither; else Unassigned.
    static QVariant ValOfVarArray(const QVariant& Value, int ValIndex, const QVariant& DefaultValue = Unassigned());

    static void CenterControl(QWidget* aControl, QWidget* aParent, bool doVertical);

    // The part of S from the first A to the first B after it ("[BOF]" is the
    // start, "[EOF]" the end of S), with or without A and B themselves; empty
    // when A or B is not found.
    static QString CopyFromTo(const QString& S, const QString& A, const QString& B, bool IncludeAB);

    // Enables or disables a control and all its children; a control with a
    // colour gets aClEnabled or aClDisabled unless that colour is invalid
    // (clNone).
    static void PropagateEnable(QWidget* pControl, bool Value, const QColor& aClEnabled = {},
                                const QColor& aClDisabled = {});
    static void PropagateEnable(std::initializer_list<QWidget*> pControls, bool Value, const QColor& aClEnabled = {},
                                const QColor& aClDisabled = {});

    static void SetPageControlTab(QTabWidget* aPageControl, int aPageIndex, bool ActivePageTabVisible,
                                  bool HideTabs);

    // A small modal dialog with one radio button per option; the chosen
    // index, or -1 when cancelled.
    int InputOptionSelect(const QString& aCaption, const QStringList& aOptions, int aDefault = -1,
                          const QString& aGroupCaption = {});

    static void ExportarConDetalle_Agregar(TClientDataSet* aDataSet, const QString& aTitulo,
                                           TNotifyEvent aOnBeforeExport = {});
    static void ExportarConDetalle_Eliminar(TClientDataSet* aDataSet);

    // The language start: the user's language and the translation service's
    // address are read through pCdsTemporal; with both, the dictionary is
    // fetched and handed to "KLngDefiCorvane" and to this form's own language
    // components. Errors of the service call are swallowed; errors of the
    // look-ups pass to the caller.
    void InicLanguage(TClientDataSet* pCdsTemporal, const QString& gStCodiUsua, const QString& gStNombProg);
    void Traducir(TForm* aForm);
    void Traducir(TDataModule* aDataModule);
};
