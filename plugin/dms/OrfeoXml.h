#pragma once
// The rows of an Orfeo answer: the document element holds one element per
// row, each holding one element per column, named after the column, with the
// value as its text.
class TXMLNode;
class TClientDataSet;

namespace OrfeoXml {
// Appends and posts one row of the open list for every child of the document
// element, in document order; each field takes the text of the row's child
// element of its name, an empty value when the row has none.
void AppendRows(const TXMLNode& documentElement, TClientDataSet& list);
}
