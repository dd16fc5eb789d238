// Fields: conversions between the stored slot of a record and the field's
// own forms, text, validation and change notification.
#include "dataset/DB.h"
#include "core/FormatSettings.h"
#include <QDate>
#include <QTime>
#include <cmath>

namespace {

const QDate kZeroDate(1899, 12, 30);  // day 0 of the platform's date-time numbers

QString Quoted(const QString& s) { return QLatin1Char('\'') + s + QLatin1Char('\''); }

[[noreturn]] void ConvertError(const QString& msg) { throw EConvertError(msg); }

bool IsDateKind(TFieldType t) {
    return t == TFieldType::ftDate || t == TFieldType::ftTime || t == TFieldType::ftDateTime;
}

// Before day 0 the time is subtracted, so the fraction keeps its meaning as time of day: 29
// December 1899 06:00 is day -1 and gives -1.25, not -0.75. An invalid value gives 0, the same as
// midnight of day 0.
double DateTimeToNumber(const QDateTime& dt) {
    if (!dt.isValid()) return 0;
    const double days = double(kZeroDate.daysTo(dt.date()));
    const double frac = dt.time().msecsSinceStartOfDay() / 86400000.0;
    return days >= 0 ? days + frac : days - frac;
}

// Reverses DateTimeToNumber. Truncation goes toward zero, so -1.25 splits into day -1 and 0.25,
// which is 29 December 1899 at 06:00; a floor would land on day -2.
QDateTime NumberToDateTime(double v) {
    const double whole = std::trunc(v);
    const double frac = std::fabs(v - whole);
    QDate d = kZeroDate.addDays(qint64(whole));
    return QDateTime(d, QTime::fromMSecsSinceStartOfDay(int(std::llround(frac * 86400000.0)) % 86400000));
}

// The kind only matters for text. A bare time is placed on day 0, numbers are taken as day counts,
// and other variant types, booleans among them, raise.
QDateTime ToDateTime(const QVariant& v, TFieldType kind) {
    switch (v.metaType().id()) {
    case QMetaType::QDateTime: return v.toDateTime();
    case QMetaType::QDate: return v.toDate().startOfDay();
    case QMetaType::QTime: return QDateTime(kZeroDate, v.toTime());
    case QMetaType::QString: return DBText::StrToDateTime(v.toString(), kind);
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::LongLong: return NumberToDateTime(v.toDouble());
    default: break;
    }
    ConvertError(QStringLiteral("Could not convert variant to a date"));
}

// Gives the unused half one fixed value, midnight for dates and day 0 for times, so two equal
// dates compare equal whatever time they arrived with. An invalid value passes through for the
// caller to turn into null.
QDateTime Normalise(const QDateTime& dt, TFieldType kind) {
    if (!dt.isValid()) return dt;
    if (kind == TFieldType::ftDate) return dt.date().startOfDay();
    if (kind == TFieldType::ftTime) return QDateTime(kZeroDate, dt.time());
    return dt;
}

}  // namespace

// ---------------------------------------------------------------------------

namespace DBText {
QString DateToStr(const QDate& d) { return ::DateToStr(d); }
QString TimeToStr(const QTime& t) {
    return FormatDateTime(FormatSettings.LongTimeFormat, QDateTime(kZeroDate, t));
}
QString DateTimeToStr(const QDateTime& dt) { return ::DateTimeToStr(dt); }
QString FloatToStr(double v) { return ::FloatToStr(v); }
double StrToFloat(const QString& s) { return ::StrToFloat(s.trimmed()); }
int StrToInt(const QString& s) { return ::StrToInt(s.trimmed()); }

// Only ftTime changes the parsing. Text for a date field may carry a time, which must still be
// readable but is later cut off by Normalise in ToStorage.
QDateTime StrToDateTime(const QString& text, TFieldType kind) {
    const QString s = text.trimmed();
    if (kind == TFieldType::ftTime) {
        for (const char* f : {"h:m:s", "h:m", "h:m:s.z"}) {
            QTime t = QTime::fromString(s, QLatin1String(f));
            if (t.isValid()) return QDateTime(kZeroDate, t);
        }
        ConvertError(Quoted(text) + QStringLiteral(" is not a valid time"));
    }
    // A date, then optionally a time after a blank.
    const int blank = s.indexOf(QLatin1Char(' '));
    const QString datePart = blank < 0 ? s : s.left(blank);
    QDate d;
    if (!TryStrToDate(datePart, d)) {
        // The date form of the settings has priority, the ISO form comes second, and the whole
        // text as an ISO date-time is tried only when both fail on the part before the blank.
        d = QDate::fromString(datePart, Qt::ISODate);
        if (!d.isValid()) {
            QDateTime iso = QDateTime::fromString(s, Qt::ISODate);
            if (iso.isValid()) return iso;
            ConvertError(Quoted(text) + QStringLiteral(" is not a valid date"));
        }
    }
    QTime t(0, 0);
    // Without a blank the time stays at midnight. With one, the rest must match a time form: an
    // unreadable time raises rather than being dropped.
    if (blank >= 0) {
        const QString timePart = s.mid(blank + 1).trimmed();
        bool found = false;
        for (const char* f : {"h:m:s", "h:m", "h:m:s.z"}) {
            QTime tt = QTime::fromString(timePart, QLatin1String(f));
            if (tt.isValid()) { t = tt; found = true; break; }
        }
        if (!found) ConvertError(Quoted(text) + QStringLiteral(" is not a valid date and time"));
    }
    return QDateTime(d, t);
}
}  // namespace DBText

// ---------------------------------------------------------------------------


TField* CreateFieldOfType(TFieldType type, TComponent* owner) {
    // Classes that serve two types are told which one they hold, as ToStorage pads the fixed-width
    // ones. ftUnknown leaves the switch and raises, so the caller never receives null.
    switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftFixedChar: return new TStringField(owner, type);
    case TFieldType::ftWideString:
    case TFieldType::ftFixedWideChar: return new TWideStringField(owner, type);
    case TFieldType::ftSmallint: return new TSmallintField(owner);
    case TFieldType::ftInteger: return new TIntegerField(owner);
    case TFieldType::ftFloat: return new TFloatField(owner);
    case TFieldType::ftBoolean: return new TBooleanField(owner);
    case TFieldType::ftDate: return new TDateField(owner);
    case TFieldType::ftTime: return new TTimeField(owner);
    case TFieldType::ftDateTime: return new TDateTimeField(owner);
    case TFieldType::ftMemo:
    case TFieldType::ftWideMemo: return new TMemoField(owner, type);
    case TFieldType::ftBlob: return new TBlobField(owner);
    case TFieldType::ftUnknown: break;
    }
    throw EDatabaseError(QStringLiteral("Field type is not supported"));
}

// ---------------------------------------------------------------------------

TField::TField(TComponent* owner, TFieldType type) : TComponent(owner), FDataType(type) {}

TField::~TField() {
    if (FDataSet) FDataSet->DetachField(this);
}

void TField::SetDisplayLabel(const QString& l) {
    // A label equal to the field name is stored as empty, meaning the field has no label of its
    // own. The layout event then makes field links look their field up again.
    FDisplayLabel = l == FFieldName ? QString() : l;
    if (FDataSet) FDataSet->DataEvent(deLayoutChange);
}

bool TField::IsBlob() const {
    return FDataType == TFieldType::ftMemo || FDataType == TFieldType::ftWideMemo || FDataType == TFieldType::ftBlob;
}

void TField::SetDataSet(TDataSet* ds) {
    if (ds == FDataSet) return;
    // Both datasets are checked before the field is detached, so a raise from either check leaves
    // it where it was. FDataSet is not written here; that is left to DetachField and AttachField.
    if (ds) ds->CheckInactive();
    if (FDataSet) {
        FDataSet->CheckInactive();
        FDataSet->DetachField(this);
    }
    if (ds) ds->AttachField(this);
}

int TField::Index() const { return FDataSet ? FDataSet->FFields.IndexOf(this) : -1; }

namespace {
// The variant type a field of this kind stores (UnknownType: anything).
int StorageTypeId(TFieldType t) {
    if (IsStringType(t)) return QMetaType::QString;
    switch (t) {
    case TFieldType::ftSmallint: return QMetaType::Short;
    case TFieldType::ftInteger: return QMetaType::Int;
    case TFieldType::ftFloat: return QMetaType::Double;
    case TFieldType::ftBoolean: return QMetaType::Bool;
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime: return QMetaType::QDateTime;
    case TFieldType::ftBlob: return QMetaType::QByteArray;
    default: break;
    }
    return QMetaType::UnknownType;
}

// A shared instance lets both arms of the conditional in Value() be references, so just the chosen
// one is copied.
const QVariant& NullValue() {
    static const QVariant null = Null();
    return null;
}
}  // namespace

// During OnValidate the pending value wins over the record, which is how a handler reading the
// field sees what is about to be stored. A field with no dataset or slot reads as null. The result
// is a reference into storage owned elsewhere: use it at once and don't hold it across a change of
// record.
const QVariant& TField::Slot() const {
    static const QVariant kNull;
    if (FPending) return *FPending;
    if (!FDataSet || FSlot < 0) return kNull;
    return FDataSet->SlotValue(FSlot);
}

bool TField::IsNull() const { return VarIsClear(Slot()); }

QVariant TField::Value() const {
    const QVariant& stored = Slot();
    // The usual case first: a value already of the field's own kind.
    const int want = StorageTypeId(FDataType);
    if (want != QMetaType::UnknownType && stored.metaType().id() == want) return stored;
    QVariant scratch;
    const QVariant& v = Own(stored, scratch);
    return v.isValid() ? v : NullValue();
}

// Reads the old record contents directly, so a value pending in Assign has no effect here. Like
// Value(), it returns Null() for an empty slot.
QVariant TField::OldValue() const {
    if (!FDataSet || FSlot < 0) return Null();
    QVariant v = FromStorage(FDataSet->OldSlotValue(FSlot));
    return v.isValid() ? v : Null();
}

bool TField::CanModify() const {
    return !ReadOnly && (FieldKind == TFieldKind::fkData || FieldKind == TFieldKind::fkInternalCalc) && FDataSet &&
           FDataSet->CanModify();
}

// --- conversions -----------------------------------------------------------

QVariant TField::ToStorage(const QVariant& v) const {
    // Each setter and ParseText pass through here, and so do mistyped values read by Own. Null
    // becomes an invalid variant, the one form in which the record keeps it. Bad input raises
    // before Assign is reached, so a failed conversion changes nothing.
    if (VarIsClear(v)) return QVariant();
    switch (FDataType) {
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftWideString:
    case TFieldType::ftFixedWideChar: {
        QString s;
        // These three types are formatted by hand because QVariant's own text ignores the format
        // settings and writes booleans in lower case. The forms match those of FormatValue.
        if (v.metaType().id() == QMetaType::QDateTime)
            s = DBText::DateTimeToStr(v.toDateTime());
        else if (v.metaType().id() == QMetaType::Double)
            s = DBText::FloatToStr(v.toDouble());
        else if (v.metaType().id() == QMetaType::Bool)
            s = v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        else
            s = v.toString();
        // With an FSize of 5, "abcdefg" is cut to "abcde", and a fixed-width field pads "ab" with
        // three blanks. Empty text becomes null before the padding, otherwise an emptied
        // fixed-width field would hold five blanks. An FSize of 0 means neither limit nor padding.
        if (FSize > 0 && s.size() > FSize) s.truncate(FSize);
        if (s.isEmpty()) return QVariant();
        if ((FDataType == TFieldType::ftFixedChar || FDataType == TFieldType::ftFixedWideChar) && FSize > 0 &&
            s.size() < FSize)
            s = s.leftJustified(FSize, QLatin1Char(' '));
        return s;
    }
    case TFieldType::ftMemo:
    case TFieldType::ftWideMemo: {
        QString s = v.metaType().id() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
        if (s.isEmpty()) return QVariant();
        return s;
    }
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger: {
        qint64 n = 0;
        if (v.metaType().id() == QMetaType::QString) {
            const QString s = v.toString().trimmed();
            if (s.isEmpty()) return QVariant();
            n = DBText::StrToInt(s);
        } else if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float) {
            // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
            n = qint64(std::llround(v.toDouble()));
        } else if (v.metaType().id() == QMetaType::Bool) {
            n = v.toBool() ? 1 : 0;
        } else {
            bool ok = false;
            n = v.toLongLong(&ok);
            if (!ok) ConvertError(Quoted(v.toString()) + QStringLiteral(" is not a valid integer value"));
        }
        // The range is tested on the 64-bit number before narrowing. For a small integer 40000
        // raises here; a plain cast would wrap it to -25536.
        if (FDataType == TFieldType::ftSmallint) {
            if (n < -32768 || n > 32767)
                ConvertError(QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is -32768 to 32767")
                                 .arg(n).arg(DisplayName()));
            // fromValue keeps the variant's type as Short. QVariant(short(n)) would be promoted to
            // Int, which differs from StorageTypeId, and each later read would convert it again in
            // Own.
            return QVariant::fromValue(short(n));
        }
        if (n < INT_MIN || n > INT_MAX)
            ConvertError(QStringLiteral("%1 is not a valid value for field '%2'").arg(n).arg(DisplayName()));
        return QVariant(int(n));
    }
    case TFieldType::ftFloat: {
        if (v.metaType().id() == QMetaType::QString) {
            const QString s = v.toString().trimmed();
            if (s.isEmpty()) return QVariant();
            return DBText::StrToFloat(s);
        }
        // QVariant has no conversion from a date-time to a double, so the day count is computed
        // here.
        if (v.metaType().id() == QMetaType::QDateTime) return DateTimeToNumber(v.toDateTime());
        bool ok = false;
        double d = v.toDouble(&ok);
        if (!ok) ConvertError(Quoted(v.toString()) + QStringLiteral(" is not a valid floating point value"));
        return d;
    }
    case TFieldType::ftBoolean: {
        if (v.metaType().id() == QMetaType::QString) {
            const QString s = v.toString().trimmed();
            if (s.isEmpty()) return QVariant();
            // Any leading part of the word is accepted in either case, so "t" and "TR" are true
            // and "f" is false. Blank text has to be caught first, because every word starts with
            // the empty string.
            if (QStringLiteral("true").startsWith(s, Qt::CaseInsensitive)) return true;
            if (QStringLiteral("false").startsWith(s, Qt::CaseInsensitive)) return false;
            ConvertError(Quoted(s) + QStringLiteral(" is not a valid boolean value"));
        }
        return v.toBool();
    }
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime: {
        // Blank text clears the field; passed on, it would raise in StrToDateTime. All three kinds
        // are stored as QDateTime, as StorageTypeId expects.
        if (v.metaType().id() == QMetaType::QString && v.toString().trimmed().isEmpty()) return QVariant();
        QDateTime dt = Normalise(ToDateTime(v, FDataType), FDataType);
        if (!dt.isValid()) return QVariant();
        return dt;
    }
    case TFieldType::ftBlob:
        if (v.metaType().id() == QMetaType::QString) return v.toString().toUtf8();
        return v.toByteArray();
    case TFieldType::ftUnknown: break;
    }
    return v;
}


// Returns a copy, since the reference from Own may point at the local scratch.
QVariant TField::FromStorage(const QVariant& stored) const {
    QVariant scratch;
    return Own(stored, scratch);
}

// Lets the readers work without copying. A slot of the expected type is returned by reference;
// another type is converted into scratch, which must outlive the result. An integer field holding
// the int 7 returns the slot itself, one holding the text "7" returns scratch. A value that can't
// be converted reads as null instead of raising, so one bad record does not stop a grid from
// painting.
const QVariant& TField::Own(const QVariant& stored, QVariant& scratch) const {
    static const QVariant kNone;
    if (VarIsClear(stored)) return kNone;
    const int want = StorageTypeId(FDataType);
    if (want == QMetaType::UnknownType || stored.metaType().id() == want) return stored;
    try {
        scratch = ToStorage(stored);
    } catch (const EConvertError&) {
        scratch = QVariant();
    }
    return scratch;
}

QString TField::FormatValue(const QVariant& stored, bool display) const {
    QVariant scratch;
    const QVariant& v = Own(stored, scratch);
    switch (FDataType) {
    // Memos and blobs come before the null test because their display text also marks null:
    // capitals such as "(MEMO)" mean there is content, "(Memo)" means there is none. For the other
    // types the display flag changes nothing here.
    case TFieldType::ftMemo:
    case TFieldType::ftWideMemo:
        if (display) return v.isValid() ? QStringLiteral("(MEMO)") : QStringLiteral("(Memo)");
        return v.toString();
    case TFieldType::ftBlob:
        if (display) return v.isValid() ? QStringLiteral("(BLOB)") : QStringLiteral("(Blob)");
        // Latin-1 turns each byte into exactly one character, so arbitrary bytes survive as text.
        return QString::fromLatin1(v.toByteArray());
    default: break;
    }
    if (!v.isValid()) return QString();
    switch (FDataType) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger: return QString::number(v.toInt());
    case TFieldType::ftFloat: return DBText::FloatToStr(v.toDouble());
    case TFieldType::ftBoolean: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TFieldType::ftDate: return DBText::DateToStr(v.toDateTime().date());
    case TFieldType::ftTime: return DBText::TimeToStr(v.toDateTime().time());
    case TFieldType::ftDateTime: return DBText::DateTimeToStr(v.toDateTime());
    default: return v.toString();
    }
}

QVariant TField::ParseText(const QString& text) const { return ToStorage(text); }

QString TField::GetText(bool display) const {
    // The handler replaces the standard text completely. It can call AsString for the plain value
    // without recursion, as AsString does not come back through OnGetText.
    if (OnGetText) {
        QString t;
        OnGetText(const_cast<TField*>(this), t, display);
        return t;
    }
    return FormatValue(Slot(), display);
}

// --- typed access ----------------------------------------------------------

QString TField::AsString() const {
    const QVariant& s = Slot();
    if (FDataType == TFieldType::ftMemo || FDataType == TFieldType::ftWideMemo) {
        QVariant scratch;
        return Own(s, scratch).toString();
    }
    return FormatValue(s, false);
}

// Null reads as 0. Floats are rounded but date numbers are truncated: a float of 2.7 gives 3,
// while a date-time of 2.75 gives day 2, because its fraction is a time of day.
int TField::AsInteger() const {
    QVariant scratch;
    const QVariant& v = Own(Slot(), scratch);
    if (!v.isValid()) return 0;
    switch (FDataType) {
    case TFieldType::ftFloat: return int(std::llround(v.toDouble()));
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime: return int(DateTimeToNumber(v.toDateTime()));
    default: break;
    }
    if (IsStringType(FDataType)) return DBText::StrToInt(v.toString());
    return v.toInt();
}

// Null and a stored zero both give 0; callers that must tell them apart need IsNull. Dates give
// the day count of DateTimeToNumber.
double TField::AsFloat() const {
    QVariant scratch;
    const QVariant& v = Own(Slot(), scratch);
    if (!v.isValid()) return 0;
    if (IsDateKind(FDataType)) return DateTimeToNumber(v.toDateTime());
    if (IsStringType(FDataType)) return DBText::StrToFloat(v.toString());
    return v.toDouble();
}

bool TField::AsBoolean() const {
    QVariant scratch;
    const QVariant& v = Own(Slot(), scratch);
    if (!v.isValid()) return false;
    // Text follows the same leading-part rule as ToStorage, and text that fits neither word
    // raises. The other types go through toBool, so a nonzero number is true.
    if (IsStringType(FDataType)) {
        const QString s = v.toString().trimmed();
        if (QStringLiteral("true").startsWith(s, Qt::CaseInsensitive) && !s.isEmpty()) return true;
        if (QStringLiteral("false").startsWith(s, Qt::CaseInsensitive) && !s.isEmpty()) return false;
        ConvertError(Quoted(s) + QStringLiteral(" is not a valid boolean value"));
    }
    return v.toBool();
}

// Null gives an invalid QDateTime, which SetAsDateTime turns back into null, so copying between
// fields keeps it. A numeric field is read as a day count.
QDateTime TField::AsDateTime() const {
    QVariant scratch;
    const QVariant& v = Own(Slot(), scratch);
    if (!v.isValid()) return QDateTime();
    if (IsDateKind(FDataType)) return v.toDateTime();
    return ToDateTime(v, TFieldType::ftDateTime);
}

QByteArray TField::AsBytes() const {
    QVariant scratch;
    const QVariant& v = Own(Slot(), scratch);
    if (!v.isValid()) return {};
    if (v.metaType().id() == QMetaType::QByteArray) return v.toByteArray();
    return v.toString().toUtf8();
}

void TField::SetValue(const QVariant& v) { Assign(ToStorage(v)); }
void TField::SetAsString(const QString& s) { Assign(ToStorage(s)); }
void TField::SetAsInteger(int v) { Assign(ToStorage(v)); }
void TField::SetAsFloat(double v) { Assign(ToStorage(v)); }
void TField::SetAsBoolean(bool v) { Assign(ToStorage(v)); }
// An invalid date-time means null whatever the field's type. It is decided here because
// DateTimeToNumber would map it to 0.
void TField::SetAsDateTime(const QDateTime& v) { Assign(v.isValid() ? ToStorage(v) : QVariant()); }

void TField::SetText(const QString& t) {
    // The handler takes over fully: nothing is stored unless it sets the value itself, through
    // AsString or Value. Setting the text again from inside it would call it once more.
    if (OnSetText) {
        OnSetText(this, t);
        return;
    }
    Assign(ParseText(t));
}

void TField::Assign(const QVariant& stored) {
    if (!FDataSet) throw EDatabaseError(QStringLiteral("Field '%1' has no dataset").arg(DisplayName()));
    const TDataSetState st = FDataSet->State();
    const bool calcState = st == dsCalcFields;
    if (!(st == dsEdit || st == dsInsert || st == dsSetKey || calcState) || (calcState && FieldKind == TFieldKind::fkData))
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    if (ReadOnly && !calcState && FieldKind == TFieldKind::fkData)
        throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(DisplayName()));
    // Validation sees the new value; a raise (the silent abort included)
    // leaves the record as it was.
    const QVariant* previous = FPending;
    FPending = &stored;
    try {
        if (OnValidate) OnValidate(this);
    } catch (...) {
        FPending = previous;
        throw;
    }
    FPending = previous;
    FDataSet->StoreSlot(this, stored);
    if (!calcState) {
        // The record is modified and recalculated first, so a change handler
        // sees calculated values that match and may set some of its own.
        const std::vector<TField*> recalculados = FDataSet->FieldChanged(this);
        if (OnChange) OnChange(this);
        FDataSet->DataEvent(deFieldChange, this);
        // The controls of the calculated values that changed show them too.
        for (TField* c : recalculados) FDataSet->DataEvent(deFieldChange, c);
    }
}

// --- valid characters -----------------------------------------------------

bool TStringField::IsValidChar(QChar) const { return true; }
bool TWideStringField::IsValidChar(QChar) const { return true; }
// These filters judge single characters, not whole numbers: "5-+" passes them and is left for
// ToStorage to reject.
bool TSmallintField::IsValidChar(QChar c) const { return c.isDigit() || c == u'+' || c == u'-'; }
bool TIntegerField::IsValidChar(QChar c) const { return c.isDigit() || c == u'+' || c == u'-'; }
// The decimal separator follows the format settings, and the letter E is let through for exponents
// such as 1E5.
bool TFloatField::IsValidChar(QChar c) const {
    return c.isDigit() || c == u'+' || c == u'-' || c == FormatSettings.DecimalSeparator || c == u'E' || c == u'e';
}
bool TBooleanField::IsValidChar(QChar) const { return true; }
bool TDateField::IsValidChar(QChar) const { return true; }
bool TTimeField::IsValidChar(QChar) const { return true; }
bool TDateTimeField::IsValidChar(QChar) const { return true; }
bool TMemoField::IsValidChar(QChar) const { return true; }
bool TBlobField::IsValidChar(QChar) const { return true; }

// ---------------------------------------------------------------------------

TField* TFields::FindField(const QString& name) const {
    // Blanks around the requested name are ignored, as is letter case. The first match wins, and
    // null means there is none.
    const QString n = name.trimmed();
    for (auto* f : FList)
        if (f->FieldName().compare(n, Qt::CaseInsensitive) == 0) return f;
    return nullptr;
}

// For callers that can't go on without the field; use FindField where absence is normal. A named
// dataset is put in front of the message, as in "Orders: Field 'Qty' not found".
TField* TFields::FieldByName(const QString& name) const {
    if (auto* f = FindField(name)) return f;
    const QString prefix = FDataSet && !FDataSet->Name.isEmpty() ? FDataSet->Name + QStringLiteral(": ") : QString();
    throw EDatabaseError(prefix + QStringLiteral("Field '%1' not found").arg(name));
}

int TFields::IndexOf(const TField* f) const {
    for (size_t i = 0; i < FList.size(); ++i)
        if (FList[i] == f) return int(i);
    return -1;
}

void TFieldDefs::Add(const QString& name, TFieldType type, int size, bool required) {
    // Names that differ only in case count as duplicates, because FindField could not tell the two
    // fields apart: after "Id", adding "ID" raises and the list stays unchanged.
    if (IndexOf(name) >= 0) throw EDatabaseError(QStringLiteral("Duplicate name '%1' in TFieldDefs").arg(name));
    FItems.push_back({name, type, size, required});
}

int TFieldDefs::IndexOf(const QString& name) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].Name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}
