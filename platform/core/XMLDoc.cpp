/*
 * Parses XML text into a tree of nodes in a single pass. SetActive keeps the open elements on a
 * stack, hangs each new node under the top one and adds character data there. The root moves to
 * FRoot only after the whole text was read without error, so a failed activation leaves the
 * document inactive.
 */
#include "core/XMLDoc.h"

#include <QXmlStreamReader>

const TXMLNode* TXMLNode::ChildNode(const QString& name) const {
    for (const auto& c : FChildren)
        if (c->FName == name) return c.get();
    return nullptr;
}

namespace {

[[noreturn]] void Refuse(const QXmlStreamReader& r, const QString& what) {
    throw EDOMParseError(QStringLiteral("%1 (line %2, column %3)").arg(what).arg(r.lineNumber()).arg(r.columnNumber()));
}

}  // namespace

void TXMLDocument::SetActive(bool v) {
    if (!v) {
        FRoot.reset();
        return;
    }
    if (FRoot) return;
    QXmlStreamReader r(XML.join(QLatin1Char('\n')));
    // Entity references the reader cannot resolve stay tokens, never text.
    r.setEntityResolver(nullptr);
    std::unique_ptr<TXMLNode> root;
    // Borrowed pointers: each node is owned by its parent or by root, and stays put when FChildren
    // grows.
    std::vector<TXMLNode*> open;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::DTD: Refuse(r, QStringLiteral("Document type declarations are not allowed"));
        case QXmlStreamReader::EntityReference: Refuse(r, QStringLiteral("Entity '%1' is not allowed").arg(r.name()));
        case QXmlStreamReader::StartElement: {
            // With 256 elements open, the next start tag is refused.
            if (int(open.size()) >= kMaxDepth) Refuse(r, QStringLiteral("Elements nested too deeply"));
            auto node = std::make_unique<TXMLNode>();
            node->FName = r.qualifiedName().toString();
            TXMLNode* raw = node.get();
            if (open.empty()) root = std::move(node);
            else open.back()->FChildren.push_back(std::move(node));
            open.push_back(raw);
            break;
        }
        case QXmlStreamReader::EndElement: open.pop_back(); break;
        case QXmlStreamReader::Characters:
            // Pieces around children are joined: <a>x<b/>y</a> gives a the text "xy".
            if (!open.empty()) open.back()->FText += r.text();
            break;
        default: break;
        }
    }
    if (r.hasError()) Refuse(r, r.errorString());
    if (!root) throw EDOMParseError(QStringLiteral("The document has no document element"));
    FRoot = std::move(root);
}
