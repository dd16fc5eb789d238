#pragma once
// The attachment-store client and the record of a queued attachment.
//
// Use: create a TMTOMDBStoreNativeObject, set URL (empty: the store's default
// endpoint), fill the one header the operation needs (INFO, DATA or KEY),
// call one operation, read SALIDA (or the returned result), free the object.
// No operation raises.
#include "services/ClientSupport.h"
#include "services/FileHelpers.h"
#include "services/IntegrationClientLibrary.h"
#include "services/SoapHeaders.h"

namespace MTOMClientLibrary {

using SMTOMServiceManager::T_SALIDA2;

class TMTOMCustomObject {
public:
    TMTOMCustomObject();
    virtual ~TMTOMCustomObject() = default;

    QString URL;  // the store's address
    // A copy of the last status result (code 0 and "" until a call).
    SMTOMServiceManager::T_SALIDA& SALIDA() { return FSALIDA; }

    // Registers the store contract; repeating it changes nothing.
    void RegisterInterfaceService();

    static TByteDynArray FileToByteArray(const QString& FileName) { return ServiceFiles::FileToByteArray(FileName); }
    static void ByteArrayToFile(const TByteDynArray& ByteArray, const QString& FileName) {
        ServiceFiles::ByteArrayToFile(ByteArray, FileName);
    }

private:
    SMTOMServiceManager::T_SALIDA FSALIDA;
};

class TMTOMDBStoreNativeObject : public TMTOMCustomObject {
public:
    T_KEY_HEADER_ATACHMENT& KEY() { return FKEY; }  // ViewListOfAttachments
    T_KEY_DETAIL_ATACHMENT& INFO() { return FINFO; }  // fetch and drop
    T_KEY_ATACHINFO& DATA() { return FDATA; }          // load and migrate

    std::unique_ptr<T_SALIDA2> IsServiceOnline();
    // The file's bytes; empty on any failure, with SALIDA left as it was.
    // FetchSucceeded() tells an empty file from a failed fetch.
    TByteDynArray GetFileFromNativeStorage();
    bool FetchSucceeded() const { return FFetchSucceeded; }
    const QString& FetchMessage() const { return FFetchMessage; }

    std::unique_ptr<T_SALIDA2> DropFileOnNativeStorage();
    std::unique_ptr<T_SALIDA2> DropAllFilesOnNativeStorage();
    // Stores the bytes through LoadFileOnNativeStorageLumora with DATA; on
    // success the text is the stored attachment's header GUID. A code 0
    // without a GUID counts as a failure.
    std::unique_ptr<T_SALIDA2> LoadFileOnNativeStorage(const TByteDynArray& ByteDyArray);
    // The same with the file's contents streamed from disk while the request
    // is sent (never read whole); a file that cannot be read fails the call.
    std::unique_ptr<T_SALIDA2> LoadFileOnNativeStorageFromFile(const QString& FileName);
    std::unique_ptr<T_SALIDA2> MigrateFileOnNativeStorage(const TByteDynArray& ByteDyArray);
    std::unique_ptr<T_SALIDA2> ViewListOfAttachments();

private:
    template <class F>
    std::unique_ptr<T_SALIDA2> Status(const TSOAPHeader* header, F&& op);
    template <class F>
    std::unique_ptr<T_SALIDA2> Stored(F&& load);

    T_KEY_HEADER_ATACHMENT FKEY;
    T_KEY_DETAIL_ATACHMENT FINFO;
    T_KEY_ATACHINFO FDATA;
    bool FFetchSucceeded = false;
    QString FFetchMessage;
};

// One attachment queued on a DMS transaction form.
class TInfoFile {
public:
    double CodEmpl = 0;  // identification number of the owner
    QString RadTabl;     // origin table (RAD_TABL)
    int CodEmpr = 0;     // company (COD_EMPR)
    int RadCont = 0;     // attached-record counter (RAD_CONT)
    int AdjCont = 0;     // file counter within the record (ADJ_CONT)
    int TipDocu = 0;     // document type (TIP_DOCU)
    QString AdjNomb;     // file name (ADJ_NOMB)
    QString AdjGUID;     // the file's GUID, or one made for it
    QString CodUsua;     // user code
    bool LBoGUID = false;  // the attachment had a GUID before it was queued
};

}  // namespace MTOMClientLibrary
