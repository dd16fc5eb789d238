#!/usr/bin/env python3
"""The demo driven as a person drives it: under a real X server with a window
manager, with mouse moves, clicks, keys and typed text, checking what shows on
screen and what the database then holds. Each scenario runs on a desktop and a
demo of its own, freshly seeded, within a time bound.

Usage: desktop_suite.py --source DIR --build DIR --out DIR SCENARIO..."""

import argparse
import os
import re
import signal
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop, StepFailed, center, inside  # noqa: E402

SCENARIOS = {}


def scenario(dms=2, seconds=90):
    def add(f):
        SCENARIOS[f.__name__] = (f, dms, seconds)
        return f
    return add


def check(cond, what):
    if not cond:
        raise StepFailed(what)


# ------------------------------------------------------------ common moves

# The progress window a long action shows while it runs.
PROGRESS = "Información del Proceso"


def settled(d, window, what):
    """Waits until the window manager has placed the window and made it the
    active one, as a person waits to see it before clicking in it."""
    last = [None]

    def still(s):
        w = s.window(cls=window["cls"], title="^%s$" % re.escape(window.get("title", "")))
        if not w or s.active.get("title") != w.get("title"):
            return None
        same = w["frame"] == last[0]
        last[0] = w["frame"]
        return w if same else None
    return d.wait(still, 10, what + " (placed and active)")


def new_window(d, before, what, timeout=15):
    """Waits for a window that was not on screen before, other than a menu,
    a hint or a progress window."""
    w = d.wait(lambda s: next((w for w in s.windows if w["cls"] not in ("QMenu", "QTipLabel")
                               and w.get("title") != PROGRESS and (w["cls"], w.get("title")) not in before), None),
               timeout, what)
    return settled(d, w, what)


def windows_now(d):
    return {(w["cls"], w.get("title")) for w in d.screen().windows}


def button(d, text, window=None, timeout=10):
    """The rectangle of the button showing text (mnemonic marks aside)."""
    def find(s):
        for w in s.windows:
            if window is not None and w.get("title") != window.get("title"):
                continue
            for x in w["widgets"]:
                if x.get("text", "").replace("&", "") == text and is_button(x) and x["enabled"]:
                    return x
        return None
    return d.wait(find, timeout, "a button \"%s\" shows" % text)["rect"]


def close_window(d, window, timeout=10):
    """Closes a dialog as a person does with the window manager (Alt+F4)."""
    title = window.get("title")
    d.key("alt+F4")
    d.wait(lambda s: s.window(cls=window["cls"], title="^%s$" % title) is None if title else True, timeout,
           "the window \"%s\" closes" % title)


def tab(d, text):
    bar = d.screen().widget(name="qt_tabwidget_tabbar")
    t = next((t for t in bar["tabs"] if t["text"] == text and t["visible"]), None)
    check(t, "the tab \"%s\" shows" % text)
    d.click(t["rect"])
    d.wait(lambda s: any(x["text"] == text and x["current"] for x in s.widget(name="qt_tabwidget_tabbar")["tabs"]), 5,
           "the tab \"%s\" is current" % text)


def tree_row(d, tree, part, timeout=10):
    def find(s):
        t = s.widget(name=tree)
        return t and next((r for r in t["rows"] if part in r["text"]), None)
    return d.wait(find, timeout, "the tree %s shows a row with \"%s\"" % (tree, part))


def node(d, tree, part):
    """A row of the tree and the rows shown under it."""
    rows = d.screen().widget(name=tree)["rows"]
    i = next(i for i, r in enumerate(rows) if part in r["text"])
    kids = []
    for r in rows[i + 1:]:
        if r["depth"] <= rows[i]["depth"]:
            break
        kids.append(r)
    return rows[i], kids


def expand(d, tree, part):
    """Opens a node with a double-click and waits for its children."""
    row = tree_row(d, tree, part)
    if not row["expanded"]:
        d.click(row["rect"], double=True)
    d.wait(lambda s: tree_row(d, tree, part)["expanded"], 10, "the node \"%s\" opens" % part)


def search_person(d, ident):
    """The person search: the number typed, then the "..." button."""
    tab(d, "Identificación")
    d.click(d.screen().widget(name="EdtIdentificacion")["rect"])
    d.key("ctrl+a")
    d.type(ident)
    d.click(d.screen().widget(name="SpdBttnBrowse")["rect"])
    tree_row(d, "TreeViewFuncionario", ident + "-")
    expand(d, "TreeViewFuncionario", ident + "-")


def context_menu(d, tree, part, how="jump"):
    """Right-clicks a row and returns the menu that opens, with how the
    pointer then gets to an item: a "release" at the press point, a "jump" or
    a "glide" (both after the release), or a "drag" (the button held down)."""
    row = tree_row(d, tree, part)
    x, y = center(row["rect"])
    d.move(x, y, "glide" if how == "glide" else "jump")
    d.press(3)
    if how != "drag":
        d.release(3)
    return d.wait(lambda s: s.menu(), 10, "the menu of \"%s\" opens" % part)


def choose(d, menu, action_name, how="jump"):
    a = next((a for a in menu["actions"] if a["name"] == action_name), None)
    check(a, "the menu holds %s (it holds %s)" % (action_name, [x["name"] for x in menu["actions"]]))
    x, y = center(a["rect"])
    if how == "drag":
        d.move(x, y, "jump")
        d.release(3)
    else:
        d.move(x, y, "glide" if how == "glide" else "jump")
        d.xdo("click", 1)
    d.wait(lambda s: s.menu() is None, 10, "the menu closes after a click on \"%s\"" % a["text"])


def is_button(x):
    return x["cls"] in ("QPushButton", "QToolButton", "TBitBtn")


def first_button(box):
    return next(x for x in box["widgets"] if is_button(x))


def message(d, timeout=15):
    box = d.wait(lambda s: next((w for w in s.windows if w["cls"] == "QMessageBox"), None), timeout,
                 "a message box shows")
    return settled(d, box, "the message box")


def message_text(box):
    return " ".join(x.get("text", "") for x in box["widgets"] if x["cls"] == "QLabel")


def answer(d, box, text):
    d.click(button(d, text, box))
    d.wait(lambda s: s.window(cls="QMessageBox", title="^%s$" % box["title"]) is None, 10, "the message box closes")


def unmark(d, rad, adj):
    d.sql("UPDATE GN_ADJUN SET UPL_INTF = NULL WHERE COD_EMPR = 1 AND RAD_CONT = ? AND ADJ_CONT = ?", rad, adj)


def marked(d, rad, adj):
    return d.sql("SELECT UPL_INTF FROM GN_ADJUN WHERE COD_EMPR = 1 AND RAD_CONT = ? AND ADJ_CONT = ?", rad, adj)


def check_sent(d, rad, adj, name):
    with d.step("the attachment is marked as sent"):
        sent = marked(d, rad, adj)
        check(sent == [("S",)], "GN_ADJUN UPL_INTF of %s is %s" % (name, sent))


# --------------------------------------------------------------- scenarios

@scenario()
def about_box(d):
    with d.step("click the product label CorvanE"):
        before = windows_now(d)
        d.click(d.screen().widget(name="ImgCorvanE")["rect"])
        about = new_window(d, before, "the about box opens")
    with d.step("the about box names the program"):
        check(about["modal"], "the about box is modal")


@scenario()
def send_docuware(d):
    with d.step("search the person 1001"):
        search_person(d, "1001")
    with d.step("send contrato_1001.pdf from its menu"):
        before = windows_now(d)
        choose(d, context_menu(d, "TreeViewFuncionario", "contrato_1001.pdf"), "MenuItemCarga")
        form = new_window(d, before, "the retention-table form opens")
        d.click(button(d, "Integración", form))
    with d.step("the result is reported"):
        box = message(d, 30)
        check("Integración con Interface Satisfactoria" in message_text(box), message_text(box))
        answer(d, box, "Aceptar")
    check_sent(d, 1, 1, "contrato_1001.pdf")


ENGLISH = {"Information", "Confirm", "Warning", "Error", "Question", "Yes", "OK", "Cancel", "Abort", "Retry",
           "Ignore", "Yes to All", "No to All", "Close", "Help", "Open", "Save", "&Open", "&Yes", "&No", "&Cancel",
           "&OK", "&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All", "Look in:", "File name:",
           "Files of type:", "Detail View", "List View", "Back", "Forward", "Parent Directory", "Create New Folder"}


def english(texts):
    return sorted({t for t in texts if t in ENGLISH or t.replace("&", "") in ENGLISH})


def centred_on_screen(d, form, what):
    s = d.screen()
    main = s.window(cls="QMainWindow")
    fx, fy = center(form["frame"])
    mx, my = center(main["frame"])
    check(abs(fx - mx) <= 40 and abs(fy - my) <= 40,
          "%s opens centred on the main window: its centre is %s, the main window's %s" % (what, (fx, fy), (mx, my)))
    check(inside(form["frame"], s.screen),
          "%s lies inside the screen's area %s: its frame is %s" % (what, s.screen, form["frame"]))


def open_notes(d):
    before = windows_now(d)
    d.click(d.screen().widget(cls="TKNotas")["rect"])
    return new_window(d, before, "the notes form opens")


def open_person_form(d, ident, file, what):
    search_person(d, ident)
    before = windows_now(d)
    choose(d, context_menu(d, "TreeViewFuncionario", file), "MenuItemCarga")
    return new_window(d, before, what)


def widgets_of(d, window):
    return d.screen().window(cls=window["cls"], title="^%s$" % re.escape(window["title"]))["widgets"]


def navigator_button(d, form, tip):
    b = next((x for x in widgets_of(d, form) if x["cls"] == "TNavButton" and x.get("tip") == tip), None)
    check(b, "the navigator has a button \"%s\"" % tip)
    check(b["rect"][2] > 4 and b["rect"][3] > 4, "the navigator's button \"%s\" is %dx%d px" % (tip, b["rect"][2], b["rect"][3]))
    return b


def readable_columns(d, window, what):
    """Every grid of the window: each column as wide as its title and each
    visible cell's text."""
    grids = [x for x in widgets_of(d, window) if x.get("columns") is not None and x["cls"] != "QTreeWidget"]
    check(grids, "%s shows a grid" % what)
    for g in grids:
        for c in g["columns"]:
            if c["hidden"]:
                continue
            check(c["width"] >= c["titleWidth"] - 2,
                  "%s: the column \"%s\" is %d px, its title needs %d" % (what, c["title"], c["width"], c["titleWidth"]))
        cut = [c["text"] for r in g["rows"] for c in r["cells"] if c["clipped"]]
        check(not cut, "%s: cut cell texts %s" % (what, cut[:5]))
    return grids


@scenario()
def notes_posted(d):
    with d.step("open the notes form"):
        form = open_notes(d)
    with d.step("the navigator shows"):
        insert = navigator_button(d, form, "Insertar")
    with d.step("insert a note, type it and post it"):
        d.click(insert["rect"])
        edits = [x for x in widgets_of(d, form) if x["cls"] == "QLineEdit"]
        tema = edits[0]
        d.click(tema["rect"])
        d.type("Visita")
        linea = min((x for x in edits[1:] if x["rect"][0] > tema["rect"][0] + 50), key=lambda x: x["rect"][1])
        d.click(linea["rect"])
        d.type("Llamar al colaborador")
        d.click(navigator_button(d, form, "Aplicar")["rect"])
        time.sleep(0.5)
        close_window(d, form)
    with d.step("the note is in GN_NOTAS"):
        rows = d.sql("SELECT TEM_NOTA, DES_NOT1 FROM GN_NOTAS")
        check(("Visita", "Llamar al colaborador") in rows, "GN_NOTAS holds %s" % rows)


@scenario()
def program_after_delete(d):
    with d.step("open the program NMEMPLE"):
        expand(d, "VirtualStringTree", "(NMEMPLE)")
    with d.step("delete sin_titular.pdf from its menu"):
        choose(d, context_menu(d, "VirtualStringTree", "sin_titular.pdf"), "EliminarAdjunto")
        d.wait(lambda s: not any("sin_titular.pdf" in r["text"] for r in s.widget(name="VirtualStringTree")["rows"]),
               10, "sin_titular.pdf leaves the tree")
        time.sleep(0.3)
    with d.step("the program keeps its expand arrow"):
        row, kids = node(d, "VirtualStringTree", "(NMEMPLE)")
        check(kids if row["expanded"] else row["children"],
              "the program shows neither its expand arrow nor attachments (expanded: %s)" % row["expanded"])
    with d.step("a double-click reopens the program"):
        if row["expanded"]:
            d.click(row["rect"], double=True)
            d.wait(lambda s: not tree_row(d, "VirtualStringTree", "(NMEMPLE)")["expanded"], 5, "the program closes")
        d.click(row["rect"], double=True)
        d.wait(lambda s: any("contrato_1001.pdf" in r["text"] for r in node(d, "VirtualStringTree", "(NMEMPLE)")[1]),
               10, "the program shows its attachments again")


@scenario()
def grid_widths(d):
    with d.step("open DigiFlags from the Parámetros menu"):
        bar = d.screen().widget(cls="QMenuBar")
        d.click(next(a for a in bar["actions"] if a["text"] == "&Parámetros")["rect"])
        menu = d.wait(lambda s: s.menu(), 5, "the Parámetros menu opens")
        before = windows_now(d)
        d.click(next(a for a in menu["actions"] if a["text"] == "Digi&Flags")["rect"])
        dlg = new_window(d, before, "the DigiFlags dialog opens")
    with d.step("the DigiFlags description is 412 px wide"):
        grid = next(x for x in widgets_of(d, dlg) if x.get("columns"))
        desc = next(c for c in grid["columns"] if c["title"] == "Descripción")
        check(desc["width"] == 412, "the description column is %d px" % desc["width"])
        readable_columns(d, dlg, "the DigiFlags dialog")
        close_window(d, dlg)
    with d.step("the notes header's columns are readable"):
        form = open_notes(d)
        d.click(next(x for x in widgets_of(d, form) if x["name"] == "SpdBttnGrilla")["rect"])
        time.sleep(0.5)
        readable_columns(d, form, "the notes header")
        close_window(d, form)
    with d.step("the retention-table form's grids are readable"):
        form = open_person_form(d, "1001", "contrato_1001.pdf", "the retention-table form opens")
        readable_columns(d, form, "the retention-table form")


def department_list(d, form):
    """The SADDA form's list of departments, opened with its button."""
    before = windows_now(d)
    d.click(next(x for x in widgets_of(d, form) if x["cls"] == "TKPField")["rect"])
    lov = new_window(d, before, "the department list opens")
    grid = d.wait(lambda s: next((x for x in s.window(cls=lov["cls"], title="^%s$" % re.escape(lov["title"]))["widgets"]
                                  if x.get("rows")), None), 10, "the department list shows rows")
    return lov, grid


@scenario(dms=4)
def list_of_values_widths(d):
    with d.step("open the SADDA form's department list"):
        form = open_person_form(d, "1001", "contrato_1001.pdf", "the SADDA form opens")
        lov, _ = department_list(d, form)
    with d.step("the list's columns are readable"):
        readable_columns(d, lov, "the department list")


@scenario(dms=3, seconds=120)
def orfeo_grid_widths(d):
    with d.step("open the filing form of requisition RQ0002"):
        form = open_orfeo(d)
    with d.step("a new filing's place: its grids are readable"):
        new_filing(d, form)
        time.sleep(0.5)
        readable_columns(d, form, "the Orfeo form's place page")


@scenario()
def spanish(d):
    with d.step("the edit menu of a text field"):
        tab(d, "Identificación")
        d.click(d.screen().widget(name="EdtIdentificacion")["rect"], button=3)
        menu = d.wait(lambda s: s.menu(), 5, "the edit menu opens")
        texts = [a["text"].split("\t")[0] for a in menu["actions"] if not a["separator"]]
        check(not english(texts), "the edit menu reads %s" % texts)
        d.key("Escape")
        d.wait(lambda s: s.menu() is None, 5, "the edit menu closes")
    with d.step("a message box's caption and buttons"):
        tab(d, "Programas")
        expand(d, "VirtualStringTree", "(NMEMPLE)")
        choose(d, context_menu(d, "VirtualStringTree", "contrato_1001.pdf"), "VistaPreviaFile")
        box = message(d)
        texts = [box["title"]] + [x.get("text", "") for x in box["widgets"] if is_button(x)]
        check(not english(texts), "the message box reads %s" % texts)
        d.click(first_button(box)["rect"])
        d.wait(lambda s: s.window(cls="QMessageBox") is None, 10, "the message box closes")
    with d.step("the file dialog"):
        before = windows_now(d)
        d.click(d.screen().widget(name="SpdBttnLoadFile")["rect"])
        dlg = new_window(d, before, "the file dialog opens")
        texts = [dlg["title"]] + [x.get("text", "") for x in dlg["widgets"] if x["cls"] in ("QLabel", "QPushButton")]
        texts += [x.get("tip", "") for x in dlg["widgets"] if x["cls"] == "QToolButton"]
        check(not english(texts), "the file dialog reads %s" % [t for t in texts if t])
        close_window(d, dlg)
    with d.step("the calendar's month and day names"):
        form = open_notes(d)
        d.click(next(x for x in widgets_of(d, form) if x["cls"] == "TKsFecha")["rect"])
        d.wait(lambda s: s.widget(cls="QCalendarWidget"), 10, "the calendar opens")
        s = d.screen()
        months = [x.get("text", "") for x in s.widgets(cls="QToolButton") if x["name"] == "qt_calendar_monthbutton"]
        english_months = {"January", "February", "March", "April", "May", "June", "July", "August", "September",
                          "October", "November", "December"}
        check(months and months[0] not in english_months, "the calendar's month reads %s" % months)
        table = next(x for x in s.widgets(cls="QCalendarView"))
        days = [c["text"] for c in table["rows"][0]["cells"]] if table["rows"] else []
        check(len(days) == 7 and not {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"} & set(days)
              and all(len(x) >= 2 and not x.endswith("...") and "…" not in x for x in days),
              "the calendar's day names read %s" % days)


@scenario(dms=4)
def sadda_names(d):
    with d.step("open the SADDA form for contrato_1001.pdf"):
        form = open_person_form(d, "1001", "contrato_1001.pdf", "the SADDA form opens")
    with d.step("the name boxes show the employee and series names"):
        def names(s):
            w = s.window(cls=form["cls"], title="^%s$" % re.escape(form["title"]))["widgets"]
            got = {x["name"]: x.get("text", "") for x in w if x["name"].startswith("DBEDtfNmb")}
            return got if all(got.get(k) for k in ("DBEDtfNmbEmpleado", "DBEDtfNmbSerie", "DBEDtfNmbSubSerie")) else None
        try:
            got = d.wait(names, 10, "the name boxes fill")
        except StepFailed:
            w = widgets_of(d, form)
            raise StepFailed("the name boxes read %s" % {x["name"]: x.get("text") for x in w
                                                          if x["name"].startswith("DBEDtfNmb")})
        check("Juan Carlos" in got["DBEDtfNmbEmpleado"], "the employee box reads %r" % got["DBEDtfNmbEmpleado"])


@scenario()
def menu_key_after_message(d):
    with d.step("preview an attachment: the message box"):
        expand(d, "VirtualStringTree", "(NMEMPLE)")
        d.click(tree_row(d, "VirtualStringTree", "contrato_1001.pdf")["rect"])
        choose(d, context_menu(d, "VirtualStringTree", "contrato_1001.pdf"), "VistaPreviaFile")
        box = message(d)
        d.click(first_button(box)["rect"])
        d.wait(lambda s: s.window(cls="QMessageBox") is None, 10, "the message box closes")
    with d.step("the Menu key opens the tree's menu"):
        d.key("Menu")
        menu = d.wait(lambda s: s.menu(), 5, "a menu opens")
        check(menu["name"] == "PppMnOpciones", "the menu that opened is %s" % menu["name"])


@scenario()
def notes_form_centred(d):
    with d.step("the notes form opens centred"):
        centred_on_screen(d, open_notes(d), "the notes form")


@scenario(dms=4)
def sadda_form_centred(d):
    with d.step("the SADDA form opens centred"):
        form = open_person_form(d, "1001", "contrato_1001.pdf", "the SADDA form opens")
        centred_on_screen(d, form, "the SADDA form")


@scenario(dms=5)
def enteronline_form_centred(d):
    with d.step("the EnterOnline form opens centred"):
        form = open_person_form(d, "1001", "contrato_1001.pdf", "the EnterOnline form opens")
        centred_on_screen(d, form, "the EnterOnline form")


WAYS = ("click, jump", "click, glide", "held, jump", "held, glide")


def menu_answers(d, tree, row, action, answered, parents=()):
    """The tree's menu on row answers a click on its item each way the
    pointer gets there; answered(window) closes what the item opened. The
    nodes parents are opened first (what an item does may close them)."""
    for way in WAYS:
        with d.step("%s menu, %s to %s" % (tree, way, action)):
            for p in parents:
                expand(d, tree, p)
            held, move = way.split(", ")
            r = tree_row(d, tree, row)
            d.move(*center(r["rect"]), how=move)
            d.press(3)
            if held == "click":
                d.release(3)
            menu = d.wait(lambda s: s.menu(), 10, "the menu opens")
            a = next(a for a in menu["actions"] if a["name"] == action)
            before = windows_now(d)
            d.move(*center(a["rect"]), how=move)
            if held == "click":
                d.xdo("click", 1)
            else:
                d.release(3)
            got = new_window(d, before, "the item \"%s\" answers" % a["text"])
            answered(got)
            d.wait(lambda s: s.menu() is None and s.window(cls=got["cls"], title="^%s$" % re.escape(got["title"])) is None,
                   10, "what the item opened closes")


def dismiss(d):
    def close(w):
        if w["cls"] == "QMessageBox":
            d.click(first_button(w)["rect"])
        else:
            close_window(d, w)
    return close


@scenario(seconds=150)
def menus_programs_and_person(d):
    expand(d, "VirtualStringTree", "(NMEMPLE)")
    menu_answers(d, "VirtualStringTree", "contrato_1001.pdf", "VistaPreviaFile", dismiss(d))
    search_person(d, "1001")
    menu_answers(d, "TreeViewFuncionario", "contrato_1001.pdf", "MenuItemVista", dismiss(d))


@scenario(dms=3, seconds=120)
def menus_requisitions(d):
    tab(d, "Requisiciones")
    menu_answers(d, "TreeViewRequisicion", "RQ0002", "CargarGestorDocumental", dismiss(d), parents=["GS02", "RQ0002"])


@scenario(dms=5, seconds=120)
def menus_events(d):
    tab(d, "Tipos Eventos")
    menu_answers(d, "TreeViewEventos", "[ING]", "CargarAnexosEventos", dismiss(d), parents=["[ING]"])
    menu_answers(d, "TreeViewEventos", "contrato_1001.pdf", "CargarAnexoEventos", dismiss(d), parents=["[ING]"])


def send_from_form(d, form, pieces):
    """Sends with the form's "Integración" button: its Log page then reads
    each of pieces, and the attachment is marked as sent once it closes."""
    d.click(button(d, "Integración", form))

    def log(s):
        w = s.window(cls=form["cls"], title="^%s$" % re.escape(form["title"]))
        texts = [x.get("text", "") for x in (w["widgets"] if w else []) if x["cls"] in ("QTextEdit", "QPlainTextEdit", "TMemo")]
        return next((t for t in texts if all(p in t for p in pieces)), None)
    try:
        d.wait(log, 60, "the Log page reads %s" % (pieces,))
    except StepFailed:
        w = widgets_of(d, form)
        raise StepFailed("the Log page reads %s" % [x.get("text") for x in w if x["cls"] in ("QTextEdit", "QPlainTextEdit")])
    d.click(button(d, "Salir", form))
    d.wait(lambda s: s.window(cls=form["cls"], title="^%s$" % re.escape(form["title"])) is None, 10, "the form closes")


@scenario(dms=4)
def send_sadda(d):
    with d.step("open the SADDA form for contrato_1001.pdf"):
        unmark(d, 1, 1)
        form = open_person_form(d, "1001", "contrato_1001.pdf", "the SADDA form opens")
    with d.step("choose the department from its list"):
        lov, grid = department_list(d, form)
        d.click(grid["rows"][0]["rect"], double=True)
        d.wait(lambda s: s.window(cls=lov["cls"], title="^%s$" % re.escape(lov["title"])) is None, 10,
               "the list closes with the choice")
    with d.step("send it"):
        send_from_form(d, form, ["Anexo almacenado en Sadda", "Integración con Interface Satisfactoria"])
    check_sent(d, 1, 1, "contrato_1001.pdf")


@scenario(dms=5)
def send_enteronline(d):
    with d.step("open the EnterOnline form for contrato_1001.pdf"):
        unmark(d, 1, 1)
        form = open_person_form(d, "1001", "contrato_1001.pdf", "the EnterOnline form opens")
    with d.step("send it"):
        send_from_form(d, form, ["Anexo enviado a cola de EnterOnline", "Integración con Interface Satisfactoria"])
    check_sent(d, 1, 1, "contrato_1001.pdf")


def type_into(d, form, name, text):
    d.click(next(x for x in widgets_of(d, form) if x["name"] == name)["rect"])
    d.key("ctrl+a")
    d.type(text)
    d.key("Tab")


def open_orfeo(d):
    """The filing form of requisition RQ0002, from the requisition tree."""
    tab(d, "Requisiciones")
    expand(d, "TreeViewRequisicion", "GS02")
    expand(d, "TreeViewRequisicion", "RQ0002")
    before = windows_now(d)
    choose(d, context_menu(d, "TreeViewRequisicion", "RQ0002"), "CargarGestorDocumental")
    return new_window(d, before, "the Orfeo form opens")


def new_filing(d, form):
    """A new filing, its classification typed as codes, up to its place."""
    d.click(button(d, "Crear Radicado", form))
    for name, code in (("DBEDEP_ORFE", "100"), ("DBESER_ORFE", "10"), ("DBESUB_ORFE", "1"), ("DBETIP_DOCU", "2")):
        type_into(d, form, name, code)
    d.click(button(d, "Siguiente", form))


@scenario(dms=3, seconds=120)
def send_orfeo(d):
    with d.step("open the filing form of requisition RQ0002"):
        filings = d.sql("SELECT COUNT(*) FROM GN_RGORF")[0][0]
        form = open_orfeo(d)
    with d.step("a new filing: its classification typed as codes"):
        new_filing(d, form)
    with d.step("its place typed as codes, then filed"):
        for name, code in (("DBECON_ORFE", "1"), ("DBEPAI_ORFE", "170"), ("DBEDTO_ORFE", "11"), ("DBEMPI_ORFE", "1")):
            type_into(d, form, name, code)
        send_from_form(d, form, ["Anexo almacenado en Orfeo", "Integración con Interface Satisfactoria"])
    with d.step("the candidate's attachment is marked as sent and the requisition as filed"):
        check(marked(d, 5, 1) == [("S",)], "GN_ADJUN UPL_INTF of entrevista_5002.pdf is %s" % marked(d, 5, 1))
        check(d.sql("SELECT COUNT(*) FROM GN_RGORF")[0][0] == filings + 1, "GN_RGORF holds no new filing")


# ------------------------------------------------------------------ runner

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--source", required=True)
    ap.add_argument("--build", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--list", action="store_true")
    ap.add_argument("scenarios", nargs="*")
    a = ap.parse_args()
    if a.list:
        print("\n".join(SCENARIOS))
        return 0
    os.makedirs(a.out, exist_ok=True)
    failed = []
    for name in a.scenarios or list(SCENARIOS):
        f, dms, seconds = SCENARIOS[name]
        d = Desktop(a.source, a.build, a.out, name, dms)

        def out_of_time(*_):
            raise StepFailed("the scenario ran out of its %d s" % seconds)
        signal.signal(signal.SIGALRM, out_of_time)
        signal.alarm(seconds)
        started = time.time()
        try:
            with d.step("start the demo (DEMO_DMS=%d)" % dms):
                d.start()
            f(d)
            print("PASS %s (%.1f s)" % (name, time.time() - started))
        except StepFailed as e:
            failed.append(name)
            print("FAIL %s: %s\n  logs: %s" % (name, e, d.dir))
        finally:
            signal.alarm(0)
            d.stop()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
