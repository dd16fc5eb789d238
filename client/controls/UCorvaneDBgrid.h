#pragma once
// The kit's dataset grid: paints its rows itself in two alternating colours
// by record number, the current row in a focus colour, and leaves a few
// reserved column colours alone. Link columns: a right click on such a
// column's title opens a web page or starts a program for the current
// record, passing a filter condition built from the record's value.
#include "dataset/DBCtrls.h"
#include "controls/KitColors.h"

#include <QColor>
#include <QStringList>
#include <QVariant>
#include <memory>

class QHeaderView;

class TCorvaneDBgrid : public TDBGrid {
    Q_OBJECT
public:
    VESTREL_COMPONENT(TCorvaneDBgrid)
    explicit TCorvaneDBgrid(TComponent* AOwner = nullptr, QWidget* parent = nullptr);
    ~TCorvaneDBgrid() override;

    KitColors::TColor ColorFilaA = KitColors::clWhite;     // odd-numbered records
    KitColors::TColor ColorFilaB = KitColors::clInfoBk;    // even-numbered records
    KitColors::TColor ColorFoco = KitColors::clHighlight;  // the current row
    bool DefaultDrawing = false;

    // "A", "B", "F" set that colour from pColor; "G" resets them (with
    // pBoDefault both row colours become clInfoBk). The grid is repainted.
    void EstablecerColores(bool pBoDefault, QChar pChItem, QVariant& pColor);

    // Link columns: the names and, at the same index, their targets.
    void CrearVinculos(const QStringList& campos, const QVariantList& destinos);
    bool Vincular() const { return FVincular; }
    const QStringList& Campos() const { return FCampos; }
    const QStringList& Paths() const { return FPaths; }

    // How a data cell is painted.
    struct TCellColors {
        QColor Fill;
        QColor Text;  // invalid: the column's font colour
    };
    TCellColors CellColors(int recNo, const QColor& columnColor, bool current) const;
    static bool IsReservedColor(const QColor& c);

    // The title style of a column: blue, bold and underlined for a link column
    // under the mouse; black and bold otherwise.
    struct TTitleStyle {
        QColor Color = Qt::black;
        bool Bold = true;
        bool Underline = false;
    };
    TTitleStyle TitleStyle(int column) const;

    // The title highlight for the mouse over the title of `column` (-1: none).
    void MouseMoveTitle(int column);
    // A mouse press on the title of `column`; rightOnly: the right button
    // with no key held. Runs the link action when it applies.
    void MouseDownTitle(int column, bool rightOnly);
    // The link action for the link column `column`.
    void EjecutarVinculo(int column);

    // The filter condition of the current record's value in a column.
    static QString CondicionVinculo(TField* field);
    // The web address for a link target, a condition and a company.
    static QString DireccionWeb(const QString& target, const QString& condicion, int empresa);

    // The program's reversible scrambling of texts of at most 255 characters.
    static QString CodificarParametros(const QString& texto);
    static QString DecodificarParametros(const QString& digitos);
    static constexpr int kDesplazamiento = 100;

    void DrawColumnCell(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    class THeader;
    QStringList FCampos, FPaths;
    bool FVincular = false;
    std::vector<TTitleStyle> FTitulos;
};
