#include "controls/UCorvaneDBgrid.h"

#include "core/Application.h"
#include "core/Dialogs.h"
#include "forms/SiblingLibs.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStyledItemDelegate>

using namespace KitColors;

namespace {

const QString kSinLibreria = QStringLiteral(
    "No ha sido posible encontrar la librería de parámetros Corvane Lumora: ZluParams.dll\r"
    "Verifique con el administrador del sistema por favor.");
const QString kProducto = QStringLiteral("CorvanE Lumora;UCorvaneDBgrid;1.0");

}  // namespace

// The title row: the grid's own title styles while link mode is on.
class TCorvaneDBgrid::THeader : public QHeaderView {
public:
    explicit THeader(TCorvaneDBgrid* g) : QHeaderView(Qt::Horizontal, g), FGrid(g) {
        setSectionsClickable(true);
        setMouseTracking(true);
    }

protected:
    void paintSection(QPainter* p, const QRect& rect, int logicalIndex) const override {
        if (!FGrid->FVincular) {
            QHeaderView::paintSection(p, rect, logicalIndex);
            return;
        }
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = rect;
        opt.section = logicalIndex;
        // The style draws only the section's background; the text is drawn by hand below so that
        // the font and colour from TitleStyle apply.
        style()->drawControl(QStyle::CE_HeaderSection, &opt, p, this);
        const TTitleStyle s = FGrid->TitleStyle(logicalIndex);
        p->save();
        QFont f = font();
        f.setBold(s.Bold);
        f.setUnderline(s.Underline);
        p->setFont(f);
        p->setPen(s.Color);
        p->drawText(rect.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                    model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString());
        p->restore();
    }

private:
    TCorvaneDBgrid* FGrid;
};

TCorvaneDBgrid::TCorvaneDBgrid(TComponent* AOwner, QWidget* parent) : TDBGrid(AOwner, parent) {
    auto* cabecera = new THeader(this);
    SetTitleRow(cabecera);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    cabecera->viewport()->installEventFilter(this);
}

TCorvaneDBgrid::~TCorvaneDBgrid() {
    // The header is a child widget that outlives this destructor, so the filter comes off before
    // the members it reads are destroyed.
    if (horizontalHeader()) horizontalHeader()->viewport()->removeEventFilter(this);
}

void TCorvaneDBgrid::DrawColumnCell(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) {
    // The form's own drawing runs first; then the row and column colours
    // and the value.
    const bool current = IsCurrentRow(index.row());
    if (OnDrawColumnCell) OnDrawColumnCell(p, option.rect, index.row(), index.column(), current);
    const TColumn col = VisibleColumn(index.column());
    const auto colores = CellColors(index.row() + 1, col.Color, current);
    // The platform's drawing paints the value with this brush and text
    // colour; the current row is shown by its colours, not by a selection
    // or a focus frame.
    QStyleOptionViewItem opt = option;
    opt.backgroundBrush = colores.Fill;
    opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    opt.palette.setColor(QPalette::Text, colores.Text.isValid() ? colores.Text : option.palette.color(QPalette::Text));
    DefaultDrawColumnCell(p, opt, index);
}

bool TCorvaneDBgrid::IsReservedColor(const QColor& c) {
    if (!c.isValid()) return false;
    const TColor t = FromQColor(c);
    return t == clReservadoGris || t == clInactiveCaption || t == clScrollBar || t == clGray;
}

// A reserved column colour wins over both the focus and the row colours; on the current row it
// only fixes the text colour. An invalid Text tells DrawColumnCell to use the palette's.
TCorvaneDBgrid::TCellColors TCorvaneDBgrid::CellColors(int recNo, const QColor& columnColor, bool current) const {
    const bool reservado = IsReservedColor(columnColor);
    if (current) {
        if (reservado) return {columnColor, ToQColor(clWindowText)};
        return {ToQColor(ColorFoco), ToQColor(clHighlightText)};
    }
    if (reservado) return {columnColor, QColor()};
    return {ToQColor(recNo % 2 != 0 ? ColorFilaA : ColorFilaB), QColor()};
}

// The letters are case-sensitive, and others change nothing. "G" ignores pColor, and with
// pBoDefault it leaves ColorFoco as it was. A pColor that is not a number converts to 0, which is
// black.
void TCorvaneDBgrid::EstablecerColores(bool pBoDefault, QChar pChItem, QVariant& pColor) {
    const auto color = [&] { return TColor(pColor.toULongLong()); };
    switch (pChItem.unicode()) {
    case 'A': ColorFilaA = color(); break;
    case 'B': ColorFilaB = color(); break;
    case 'F': ColorFoco = color(); break;
    case 'G':
        if (pBoDefault) {
            ColorFilaA = clInfoBk;
            ColorFilaB = clInfoBk;
        } else {
            ColorFilaA = clWhite;
            ColorFilaB = clInfoBk;
            ColorFoco = clHighlight;
        }
        break;
    default: break;
    }
    viewport()->update();
}

// Lists that are empty, longer than 256 or of different lengths are ignored whole, which keeps
// FCampos and FPaths parallel. A later call appends to the earlier links, and link mode stays on.
void TCorvaneDBgrid::CrearVinculos(const QStringList& campos, const QVariantList& destinos) {
    if (campos.isEmpty() || destinos.size() != campos.size() || campos.size() > 256) return;
    FVincular = true;
    for (int i = 0; i < campos.size(); ++i) {
        FCampos << campos[i];
        FPaths << destinos[i].toString();
    }
}

TCorvaneDBgrid::TTitleStyle TCorvaneDBgrid::TitleStyle(int column) const {
    if (column >= 0 && size_t(column) < FTitulos.size()) return FTitulos[size_t(column)];
    return {};
}

void TCorvaneDBgrid::MouseMoveTitle(int column) {
    if (!FVincular || !isVisible() || column < 0 || column >= VisibleColumnCount()) return;
    // Every title goes back to the default style first, so at most one is highlighted; this also
    // fits the vector to the present number of visible columns.
    FTitulos.assign(size_t(VisibleColumnCount()), TTitleStyle());
    if (FCampos.contains(VisibleColumn(column).FieldName, Qt::CaseInsensitive)) {
        TTitleStyle s;
        s.Color = ToQColor(clBlue);
        s.Underline = true;
        FTitulos[size_t(column)] = s;
    }
    horizontalHeader()->viewport()->update();
}

void TCorvaneDBgrid::MouseDownTitle(int column, bool rightOnly) {
    if (!rightOnly) return;
    if (!FVincular || !isVisible() || column < 0 || column >= VisibleColumnCount()) return;
    if (!FCampos.contains(VisibleColumn(column).FieldName, Qt::CaseInsensitive)) return;
    EjecutarVinculo(column);
}

bool TCorvaneDBgrid::eventFilter(QObject* watched, QEvent* e) {
    if (horizontalHeader() && watched == horizontalHeader()->viewport()) {
        if (e->type() == QEvent::MouseMove) {
            auto* m = static_cast<QMouseEvent*>(e);
            Application.Run([&] { MouseMoveTitle(horizontalHeader()->logicalIndexAt(m->position().toPoint())); });
        } else if (e->type() == QEvent::MouseButtonPress) {
            auto* m = static_cast<QMouseEvent*>(e);
            const bool soloDerecho = m->buttons() == Qt::RightButton && m->modifiers() == Qt::NoModifier;
            Application.Run(
                [&] { MouseDownTitle(horizontalHeader()->logicalIndexAt(m->position().toPoint()), soloDerecho); });
        }
    }
    return TDBGrid::eventFilter(watched, e);
}

// Gives "" for a missing field or an empty value. Text compares without regard to case and has its
// quotes doubled: L'Alba in CIUDAD gives AND UPPER(CIUDAD) = UPPER ('L''Alba'). Other types go in
// unquoted, as in AND COD=12.
QString TCorvaneDBgrid::CondicionVinculo(TField* field) {
    if (!field) return {};
    const QString texto = field->EditText();
    if (texto.isEmpty()) return {};
    if (IsStringType(field->DataType())) {
        QString literal = texto;
        literal.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QStringLiteral("AND UPPER(") + field->FieldName() + QStringLiteral(") = UPPER ('") + literal +
               QStringLiteral("')");
    }
    return QStringLiteral("AND ") + field->FieldName() + QLatin1Char('=') + texto;
}

// Decodes what follows "K=", puts the company number over the leading digits of the third item,
// appends the condition in double quotes and encodes the result again. With company 7, a&b&12x
// becomes a&b&7x plus &"condition". With more than five ampersands the condition follows a space
// instead, so it joins the last item and adds no new one.
QString TCorvaneDBgrid::DireccionWeb(const QString& target, const QString& condicion, int empresa) {
    const qsizetype k = target.indexOf(QStringLiteral("K="), 0, Qt::CaseInsensitive);
    if (k < 0) return target;  // no parameter to carry the condition
    QStringList items = DecodificarParametros(target.mid(k + 2)).split(QLatin1Char('&'));
    if (items.size() >= 3) {
        static const QRegularExpression digitos(QStringLiteral("^[0-9]+"));
        if (digitos.match(items[2]).hasMatch()) items[2].replace(digitos, QString::number(empresa));
    }
    QString texto = items.join(QLatin1Char('&'));
    if (texto.count(QLatin1Char('&')) > 5)
        texto += QStringLiteral(" \"") + condicion + QLatin1Char('"');
    else
        texto += QStringLiteral("&\"") + condicion + QLatin1Char('"');
    return target.left(k + 2) + CodificarParametros(texto);
}

void TCorvaneDBgrid::EjecutarVinculo(int column) {
    const TColumn col = VisibleColumn(column);
    // The expression must match a whole entry, so this is an exact lookup that ignores case;
    // escaping keeps special characters in a field name literal. Of duplicate names the first
    // one's target is used.
    const int i = FCampos.indexOf(QRegularExpression(QRegularExpression::escape(col.FieldName),
                                                     QRegularExpression::CaseInsensitiveOption));
    if (i < 0) return;
    const QString destino = FPaths.value(i);
    TDataSet* ds = DataSet();
    TField* campo = ds && ds->Active() ? ds->FindField(col.FieldName) : nullptr;
    const QString condicion = CondicionVinculo(campo);

    if (destino.contains(QStringLiteral("HTTP"), Qt::CaseInsensitive)) {
        // The record's own COD_EMPR, when the dataset is open and has that field, takes precedence
        // over the application-wide number.
        int empresa = Application.Tag;
        if (ds && ds->Active())
            if (TField* e = ds->FindField(QStringLiteral("COD_EMPR"))) empresa = e->AsInteger();
        const QString direccion = DireccionWeb(destino, condicion, empresa);
        bool cargada = false;
        ZluSetParams(kProducto, &cargada);
        if (!cargada) throw Exception(kSinLibreria);
        ShellOpen(direccion);
        return;
    }
    StartProcess(destino, {condicion});
}

// Writes each character as three digits, its code plus 100, capped at 999 to keep the width. The
// second, fourth and later even places go first, then the odd places from the end backwards: ABCD
// is written in the order B, D, C, A, giving 166168167165.
QString TCorvaneDBgrid::CodificarParametros(const QString& texto) {
    QString r;
    const auto grupo = [&](QChar c) {
        const int v = std::min(int(c.unicode()) + kDesplazamiento, 999);
        r += QStringLiteral("%1").arg(v, 3, 10, QLatin1Char('0'));
    };
    for (qsizetype i = 1; i < texto.size(); i += 2) grupo(texto[i]);
    qsizetype ultimoImpar = (texto.size() - 1) % 2 == 0 ? texto.size() - 1 : texto.size() - 2;
    for (qsizetype i = ultimoImpar; i >= 0; i -= 2) grupo(texto[i]);
    return r;
}

// Undoes that order by taking groups alternately from the end and the start: B, D, C, A gives A,
// B, C, D. Leftover digits short of a group are dropped, an unreadable group becomes a null
// character, and a "~" ends the text without being included.
QString TCorvaneDBgrid::DecodificarParametros(const QString& digitos) {
    std::vector<QChar> grupos;
    for (qsizetype i = 0; i + 3 <= digitos.size(); i += 3) {
        bool ok = false;
        const int v = digitos.mid(i, 3).toInt(&ok);
        grupos.push_back(QChar(ok ? std::max(0, v - kDesplazamiento) : 0));
    }
    QString r;
    qsizetype desdeInicio = 0, desdeFin = qsizetype(grupos.size()) - 1;
    for (size_t k = 0; k < grupos.size(); ++k) {
        const QChar c = k % 2 == 0 ? grupos[size_t(desdeFin--)] : grupos[size_t(desdeInicio++)];
        if (c == QLatin1Char('~')) break;
        r += c;
    }
    return r;
}
