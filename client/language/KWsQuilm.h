#pragma once
// The translation service client: the contract IKWsQuilm, its proxy factory
// and the client object TQUILMClientObject.
//
// Use (the language start): create a TQUILMClientObject, set URL (trimmed;
// empty means the local default endpoint), call
//   Especificacion(QVariantList{languageId, programCode}, out, error)
// and, on result 0, take element 0 of out (unassigned when the service had
// no dictionary) as the dictionary text. No operation raises: a failure is
// result 1 with the error's message.
#include "soap/Rio.h"

#include <QString>
#include <QVariant>
#include <memory>

namespace KWsQuilm {

inline const QString kNamespace = QStringLiteral("http://tempuri.org/");
inline const QString kActionTemplate = QStringLiteral("http://tempuri.org/IKWsQuilm/%operationName%");
inline const QString kCommonNamespace = QStringLiteral("http://schemas.datacontract.org/2004/07/Lumora.Quilm.Common");
inline const QString kArraysNamespace = QStringLiteral("http://schemas.microsoft.com/2003/10/Serialization/Arrays");
inline const QString kDefaultURL = QStringLiteral("http://localhost:54310/SKWsQuilm.svc/soap");
inline const QString kDefaultWSDL = QStringLiteral("http://localhost:54310/SKWsQuilm.svc?wsdl");

}  // namespace KWsQuilm

// The service response: the dictionary text and the service's exit code.
// A member absent from the answer keeps its specified flag down.
class TServiceResponse2 {
public:
    virtual ~TServiceResponse2() = default;
    const QString& Especification() const { return FEspecification; }
    void SetEspecification(const QString& v) { FEspecification = v; FEspecification_Specified = true; }
    int ExitCode() const { return FExitCode; }
    void SetExitCode(int v) { FExitCode = v; FExitCode_Specified = true; }
    bool Especification_Specified() const { return FEspecification_Specified; }
    bool ExitCode_Specified() const { return FExitCode_Specified; }

private:
    QString FEspecification;
    bool FEspecification_Specified = false;
    int FExitCode = 0;
    bool FExitCode_Specified = false;
};

class TServiceResponse : public TServiceResponse2 {};

// The answer of Translate and Diccionario.
struct TQuilmArrayAnswer {
    int Result = 0;
    QVariantList pDataOUT;
    QString pStError;
};

class IKWsQuilm {
public:
    explicit IKWsQuilm(std::shared_ptr<THTTPRIO> rio) : FRIO(std::move(rio)) {}
    THTTPRIO& SOAPHeaders() { return *FRIO; }

    TQuilmArrayAnswer Translate(const QVariantList& pDataIN);
    TQuilmArrayAnswer Diccionario(const QVariantList& pDataIN);
    // Raises when the answer holds no (or a nil) result.
    std::unique_ptr<TServiceResponse> GetEspecificactionByLenguage(const QString& LangId, const QString& ProgramId);
    std::unique_ptr<TServiceResponse> TranslateByAPI(const QString& Text, const QString& Source, const QString& Target);

private:
    TQuilmArrayAnswer ArrayCall(const QString& op, const QVariantList& pDataIN);
    std::shared_ptr<THTTPRIO> FRIO;
};

// An empty Addr takes the default endpoint (the description with UseWSDL).
std::shared_ptr<IKWsQuilm> GetIKWsQuilm(bool UseWSDL = false, const QString& Addr = QString(),
                                         std::shared_ptr<THTTPRIO> HTTPRIO = nullptr);

class TQUILMClientObject {
public:
    TQUILMClientObject() { RegisterInterfaceService(); }
    QString URL;  // the service address; empty: the default endpoint

    // Registers the contract; repeating it changes nothing.
    void RegisterInterfaceService();

    // pDataIN: [language id, program code]. pDataOUT becomes a one-element
    // array whose element 0 is the dictionary text when the service's
    // ExitCode is 0 and unassigned otherwise; result 0. On any error: 1, with
    // the message in pStError.
    int Especificacion(const QVariant& pDataIN, QVariant& pDataOUT, QString& pStError);
    // Diccionario and Translate with the elements of pDataIN; the answer's
    // result, pDataOUT and pStError; 1 on any error.
    int Diccionario(const QVariant& pDataIN, QVariant& pDataOUT, QString& pStError);
    int Traducir(const QVariant& pDataIN, QVariant& pDataOUT, QString& pStError);
};
