#pragma once
// The records behind the nodes of the main form's trees, and the node class
// that carries one. A node's kind is its image index: 1 program, person,
// selection group or event type; 2 attachment or requisition; 3 candidate.
#include <QIcon>
#include <QString>
#include <QTreeWidgetItem>
#include <variant>

// A program that owns attachments.
struct TRecVestrel {
    QString RadTabl;  // origin table of the program's attachments
    QString ProCodi;  // program code
    QString NomProg;  // program name
};

// The person found by identification number.
struct TRecInfoPersona {
    double CodEmpl = 0;
    QString NomEmpl;
    QString ApeEmpl;
};

// A selection group.
struct TRecGnGrsel {
    QString CodGrse;
    QString DesGrse;
};

// A staff requisition of a group.
struct TRecSlReqpe {
    int CodEmpr = 0;
    QString CodGrse;
    QString DesGrse;
    QString CodReqs;
    QString CodCarp;
    QString NomCarp;
};

// A candidate enrolled in a requisition.
struct TRecSlIncoa {
    int CodEmpr = 0;
    QString CodGrse;
    QString CodReqs;
    QString CodCarp;
    double CodEmpl = 0;  // the candidate's identification
};

// An EnterOnline event type.
struct TRecNmTeent {
    QString IdeEven;  // event identifier as text
    QString NmbEven;
    QString CodEven;
};

// One attachment: its key, its owner's identification, origin table,
// document type, file name and GUID.
struct TKEYGnAdjun {
    double CodEmpl = 0;
    QString RadTabl;
    int CodEmpr = 0;
    int RadCont = 0;
    int AdjCont = 0;
    int TipDocu = 0;
    QString AdjNomb;
    QString AdjGUID;
};

// A tree node with its kind and its record; the node owns the record.
class TTreeNode : public QTreeWidgetItem {
public:
    using TData = std::variant<std::monostate, TRecVestrel, TRecInfoPersona, TRecGnGrsel, TRecSlReqpe, TRecSlIncoa,
                               TRecNmTeent, TKEYGnAdjun>;

    TTreeNode(int imageIndex, TData data, const QString& text)
        : FImageIndex(imageIndex), FData(std::move(data)), FTexto(text) {}

    int ImageIndex() const { return FImageIndex; }
    // The record when it is of type T, else nullptr.
    template <class T>
    T* Data() { return std::get_if<T>(&FData); }
    template <class T>
    const T* Data() const { return std::get_if<T>(&FData); }

    // The picture of the node's kind, shared with every node of that kind:
    // kept as the node's own member and answered as its decoration, instead
    // of a stored item value per node.
    void SetIcono(const QIcon& icono) { FIcono = icono; }
    QVariant data(int column, int role) const override {
        if (column == 0 && role == Qt::DecorationRole && !FIcono.isNull()) return FIcono;
        if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole)) return FTexto;
        return QTreeWidgetItem::data(column, role);
    }
    // The node's text is its own member, likewise: a node carries no list of
    // item values for it (two allocations per node, made and freed with every
    // tree a search fills). A change is told to the tree's view as the item's
    // own would be.
    void setData(int column, int role, const QVariant& value) override {
        if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole)) {
            QString texto = value.toString();
            if (texto == FTexto) return;
            FTexto = std::move(texto);
            emitDataChanged();
            return;
        }
        QTreeWidgetItem::setData(column, role, value);
    }

    QString Text() const { return FTexto; }
    void SetText(const QString& t) { setText(0, t); }
    // Child nodes exist.
    bool HasChildren() const { return childCount() > 0; }
    // The has-children flag: the node can be expanded before it has children.
    bool HasChildrenFlag() const { return childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator; }
    void SetHasChildrenFlag(bool v) {
        setChildIndicatorPolicy(v ? QTreeWidgetItem::ShowIndicator : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    }
    bool Enabled() const { return !isDisabled(); }
    void SetEnabled(bool v) { setDisabled(!v); }

    TTreeNode* Parent() const { return static_cast<TTreeNode*>(parent()); }
    TTreeNode* Child(int i) const { return static_cast<TTreeNode*>(child(i)); }
    // Frees every child node (and its record).
    void DeleteChildren() { qDeleteAll(takeChildren()); }

private:
    int FImageIndex;
    TData FData;
    QString FTexto;
    QIcon FIcono;
};

// Every item of the main form's trees is a TTreeNode.
inline TTreeNode* AsNode(QTreeWidgetItem* item) {
    return static_cast<TTreeNode*>(item);
}
