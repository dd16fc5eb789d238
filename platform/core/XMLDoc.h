#pragma once
// The XML document component: a text (XML, as lines) that, once activated,
// is parsed into a tree of element nodes. Service answers are read with it,
// so the parser takes no document type declaration and expands no entity
// but the five predefined ones and character references; anything else, and
// any malformed text, raises EDOMParseError with the parser's message.
#include "core/Component.h"
#include "core/Exceptions.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

VESTREL_EXCEPTION(EDOMParseError, Exception)

class TXMLNode {
public:
    QString NodeName() const { return FName; }
    // The node's own text (its character data, child elements left out).
    QString Text() const { return FText; }
    int ChildCount() const { return int(FChildren.size()); }
    const TXMLNode* Child(int i) const { return FChildren.at(size_t(i)).get(); }
    // The first child element of that name (exact), null when none.
    const TXMLNode* ChildNode(const QString& name) const;
    auto begin() const { return FChildren.begin(); }
    auto end() const { return FChildren.end(); }

private:
    friend class TXMLDocument;
    QString FName, FText;
    std::vector<std::unique_ptr<TXMLNode>> FChildren;
};

class TXMLDocument : public TComponent {
public:
    VESTREL_COMPONENT(TXMLDocument)
    explicit TXMLDocument(TComponent* owner = nullptr) : TComponent(owner) {}

    // The document's text; changing it while active takes effect at the next activation.
    QStringList XML;
    bool Active() const { return bool(FRoot); }
    // Activating parses XML (raises EDOMParseError); deactivating drops the tree.
    void SetActive(bool v);
    // The document element; null while inactive.
    const TXMLNode* DocumentElement() const { return FRoot.get(); }

    // Nesting deeper than this is refused as malformed.
    static constexpr int kMaxDepth = 256;

private:
    std::unique_ptr<TXMLNode> FRoot;
};
