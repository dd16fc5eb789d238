#pragma once
// Input as the window system delivers it: each press, release and key goes to
// the widget's top-level window at the widget's point, and Qt finds the
// receiver (the widget under the pointer, the focus widget), synthesizes
// double clicks and context-menu events, exactly as for a person's input.
#include <QPoint>
#include <QString>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace RealInput {

inline QWindow* Ventana(QWidget* w) {
    QWidget* top = w->window();
    if (!top->windowHandle()) top->winId();
    return top->windowHandle();
}

// The point `p` of `w` (its centre when none is given) in its window.
inline QPoint EnVentana(QWidget* w, const QPoint& p) {
    return w->mapTo(w->window(), p.isNull() ? w->rect().center() : p);
}

inline void Clic(QWidget* w, const QPoint& p = {}, Qt::MouseButton b = Qt::LeftButton) {
    QTest::mouseClick(Ventana(w), b, {}, EnVentana(w, p));
}

inline void DobleClic(QWidget* w, const QPoint& p = {}) {
    QTest::mouseDClick(Ventana(w), Qt::LeftButton, {}, EnVentana(w, p));
}

// Typed text and single keys reach the window's focus widget.
inline void Escribir(QWidget* w, const QString& texto) {
    for (QChar c : texto) QTest::keyClick(Ventana(w), c.toLatin1());
}

inline void Tecla(QWidget* w, Qt::Key k) { QTest::keyClick(Ventana(w), k); }

}  // namespace RealInput
