#pragma once
// Mouse input as Qt delivers a person's: presses, moves and releases go to
// the window of the widget, and Qt routes them to the widget under the
// pointer (or to the one that holds the mouse), as a real click would.
#include <QPoint>
#include <QString>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace WindowInput {

// Shows the widget's window and waits until it can take input.
inline QWindow* Ventana(QWidget* w) {
    QWidget* top = w->window();
    if (!top->isVisible()) top->show();
    (void)QTest::qWaitForWindowExposed(top);
    return top->windowHandle();
}

// The point `pos` of `w` (its centre when not given) in its window.
inline QPoint EnVentana(QWidget* w, QPoint pos = QPoint(-1, -1)) {
    if (pos == QPoint(-1, -1)) pos = w->rect().center();
    return w->mapTo(w->window(), pos);
}

inline void Presionar(QWidget* w, QPoint pos = QPoint(-1, -1), Qt::MouseButton b = Qt::LeftButton) {
    QWindow* v = Ventana(w);  // shown and laid out before the point is taken
    QTest::mousePress(v, b, {}, EnVentana(w, pos));
}

inline void Soltar(QWidget* w, QPoint pos = QPoint(-1, -1), Qt::MouseButton b = Qt::LeftButton) {
    QWindow* v = Ventana(w);
    QTest::mouseRelease(v, b, {}, EnVentana(w, pos));
}

inline void Mover(QWidget* w, QPoint pos = QPoint(-1, -1)) {
    QWindow* v = Ventana(w);
    QTest::mouseMove(v, EnVentana(w, pos));
}

// A press and a release at the same point.
inline void Clic(QWidget* w, QPoint pos = QPoint(-1, -1), Qt::MouseButton b = Qt::LeftButton) {
    Presionar(w, pos, b);
    Soltar(w, pos, b);
}

// A double click: two presses and releases at one point, as quick as a person's.
inline void DobleClic(QWidget* w, QPoint pos = QPoint(-1, -1), Qt::MouseButton b = Qt::LeftButton) {
    QWindow* v = Ventana(w);
    QTest::mouseDClick(v, b, {}, EnVentana(w, pos));
}

// Typed text and single keys reach the window's focus widget.
inline void Escribir(QWidget* w, const QString& texto) {
    QWindow* v = Ventana(w);
    for (QChar c : texto) QTest::keyClick(v, c.toLatin1());
}

inline void Tecla(QWidget* w, Qt::Key k) { QTest::keyClick(Ventana(w), k); }

}  // namespace WindowInput
