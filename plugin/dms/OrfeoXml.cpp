/*
 * Copies XML rows into a dataset, driven by the dataset's fields, so an element that matches no
 * field name is ignored.
 */
#include "dms/OrfeoXml.h"

#include "dataset/DBClient.h"
#include "core/XMLDoc.h"

namespace OrfeoXml {

void AppendRows(const TXMLNode& documentElement, TClientDataSet& list) {
    for (const auto& row : documentElement) {
        list.Append();
        for (TField* f : list.Fields()) {
            const TXMLNode* value = row->ChildNode(f->FieldName());
            f->SetAsString(value ? value->Text() : QString());
        }
        list.Post();
    }
}

}  // namespace OrfeoXml
