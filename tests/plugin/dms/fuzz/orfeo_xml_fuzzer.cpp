// Feeds arbitrary text to the Orfeo answer reader: the XML document and the
// rows it appends to a list. Any input ends in rows or in a parse error.
#include "dataset/DBClient.h"
#include "dms/OrfeoXml.h"
#include "core/XMLDoc.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TClientDataSet list(nullptr);
    for (const char* name : {"Radicado", "Asunto", "Fecha"}) {
        list.FieldDefs.Add(QString::fromLatin1(name), TFieldType::ftString, 20);
        list.AddField(QString::fromLatin1(name), TFieldType::ftString, 20);
    }
    list.CreateDataSet();
    TXMLDocument doc(nullptr);
    doc.XML << QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        doc.SetActive(true);
        OrfeoXml::AppendRows(*doc.DocumentElement(), list);
    } catch (const EDOMParseError&) {
    }
    return 0;
}
