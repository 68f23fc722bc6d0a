/*
 * Provides the typed accessors of a field and the dataset's bulk numeric reads and writes. Each
 * accessor first tries a quick path through the dataset's private side, which answers while a row
 * context is installed on the store, such as inside OnCalcFields. Otherwise it locates the cell
 * and converts its value. Readers give zero, empty or false for null, and throw when a string
 * cannot be parsed. ReadNumbers, NumbersAt and SetCalcNumbers use the per-field FieldSlot table to
 * reach columns and calculated values without going through a Field for each cell.
 */
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetImpl.h"
#include <cmath>

namespace hv {

using detail::Store;
using detail::StoreListener;
using detail::LogEntry;

// ============================================================================ Field

// A calculated-field handler reads and sets the numbers of the record being computed
// row after row: those take the quick way (DataSet::Impl::contextNumber), the rest this one.

bool Field::IsNull() const {
    bool isNull = false;
    // contextIsNull returns true only when it could answer, with the result in isNull.
    if (m_owner->d->contextIsNull(m_index, isNull)) return isNull;
    return isNullSlow();
}

bool Field::isNullSlow() const {
    const DataSet::Impl::Cell c = m_owner->d->locate(m_index);
    // An empty Cell counts as null, as does an invalid or null buffer variant.
    if (c.col) return c.col->isNull(c.slot);
    if (c.calc) return c.calc->isNull(size_t(c.ci));
    return !c.var || !c.var->isValid() || c.var->isNull();
}
QVariant Field::Value() const { return m_owner->d->readValue(m_index); }
void Field::SetValue(const QVariant &v) { m_owner->d->writeValue(m_index, v); }
void Field::Clear() { SetValue(QVariant()); }

// Strings follow the declared type. Booleans give "True" or "False", and the date and time types
// go from their stored double through the matching formatter.
QString Field::AsString() const {
    const QVariant v = Value();
    if (!v.isValid() || v.isNull()) return QString();
    switch (m_def.type) {
    case FieldType::String:
    case FieldType::Memo: return v.toString();
    case FieldType::Integer:
    case FieldType::LargeInt: return QString::number(v.toLongLong());
    case FieldType::Float: return FloatToStr(v.toDouble());
    case FieldType::Boolean: return v.toBool() ? "True" : "False";
    case FieldType::DateTime: return DateTimeToStr(v.toDouble());
    case FieldType::Date: return DateToStr(v.toDouble());
    case FieldType::Time: return TimeToStr(v.toDouble());
    case FieldType::Blob: return QString::fromUtf8(v.toByteArray());
    }
    return v.toString();
}

void Field::SetAsString(const QString &s) {
    // OnSetText replaces the default handling. An empty string on a non-text field clears it
    // instead of being converted.
    if (OnSetText) {
        OnSetText(*this, s);
        return;
    }
    if (s.isEmpty() && m_def.type != FieldType::String && m_def.type != FieldType::Memo) SetValue(QVariant());
    else SetValue(QVariant(s));
}

int Field::AsInteger() const {
    // The quick path is tried only for Integer and Boolean, and truncates with int(). Other types
    // use the slow path, which passes fractional calculated values and doubles through Round.
    if (m_def.type == FieldType::Integer || m_def.type == FieldType::Boolean) {
        double number = 0;
        if (m_owner->d->contextNumber(m_index, number)) return int(number);
    }
    return asIntegerSlow();
}

int Field::asIntegerSlow() const {
    const DataSet::Impl::Cell c = m_owner->d->locate(m_index);
    // An Integer column is read directly, and null gives 0.
    if (c.col && c.col->type == FieldType::Integer) return c.col->nulls[size_t(c.slot)] ? 0 : c.col->i32[size_t(c.slot)];
    if (c.calc) {
        switch (c.calc->kind[size_t(c.ci)]) {
        case detail::CalcValues::Null: return 0;
        case detail::CalcValues::Number: {
            const double number = c.calc->num[size_t(c.ci)];
            return m_def.type == FieldType::Integer || m_def.type == FieldType::Boolean ? int(number) : int(Round(number));
        }
        default: break;
        }
    }
    const QVariant v = m_owner->d->valueOf(c, m_index);
    if (!v.isValid() || v.isNull()) return 0;
    if (v.typeId() == QMetaType::Double) return int(Round(v.toDouble()));
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const int r = v.toString().trimmed().toInt(&ok);
        // A string that is not a whole number after trimming throws instead of giving 0.
        if (!ok) throw EDatabaseError(QString("'%1' is not a valid integer value").arg(v.toString()));
        return r;
    }
    return v.toInt();
}

// The boxed ways apart, so that the quick ones stay small.
[[gnu::noinline]] static void setBoxed(Field &f, int v) { f.SetValue(QVariant(v)); }
[[gnu::noinline]] static void setBoxed(Field &f, double v) { f.SetValue(QVariant(v)); }

void Field::SetAsInteger(int v) {
    // writeCalcNumber returns false when the quick write does not apply, and then the general
    // SetValue path runs.
    if (!m_owner->d->writeCalcNumber(m_index, v, true)) setBoxed(*this, v);
}

int64_t Field::AsLargeInt() const {
    const QVariant v = Value();
    if (!v.isValid() || v.isNull()) return 0;
    // A double goes through Round, a string is parsed after trimming and throws if invalid, and
    // null gives 0.
    if (v.typeId() == QMetaType::Double) return Round(v.toDouble());
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const qlonglong r = v.toString().trimmed().toLongLong(&ok);
        if (!ok) throw EDatabaseError(QString("'%1' is not a valid integer value").arg(v.toString()));
        return r;
    }
    return v.toLongLong();
}
void Field::SetAsLargeInt(int64_t v) { SetValue(QVariant(qlonglong(v))); }

double Field::AsFloat() const {
    double number = 0;
    if (m_owner->d->contextNumber(m_index, number)) return number;
    return asNumberSlow(false);
}

// Numbers come straight from column storage or calculated numbers, with null as 0.0. Remaining
// values are converted; dateTime selects the parser and error message used for strings.
double Field::asNumberSlow(bool dateTime) const {
    const DataSet::Impl::Cell c = m_owner->d->locate(m_index);
    if (c.col) {
        const size_t s = size_t(c.slot);
        switch (detail::storageOf(c.col->type)) {
        case detail::StorageKind::I32: return c.col->nulls[s] ? 0.0 : double(c.col->i32[s]);
        case detail::StorageKind::I64: return c.col->nulls[s] ? 0.0 : double(c.col->i64[s]);
        case detail::StorageKind::F64: return c.col->nulls[s] ? 0.0 : c.col->f64[s];
        default: break;
        }
    }
    if (c.calc) {
        switch (c.calc->kind[size_t(c.ci)]) {
        case detail::CalcValues::Null: return 0.0;
        case detail::CalcValues::Number: return c.calc->num[size_t(c.ci)];
        default: break;
        }
    }
    const QVariant v = m_owner->d->valueOf(c, m_index);
    if (!v.isValid() || v.isNull()) return 0.0;
    if (v.typeId() == QMetaType::QString) {
        double d = 0;
        if (dateTime ? !TryStrToDateTime(v.toString().trimmed(), d) : !TryStrToFloat(v.toString().trimmed(), d))
            throw EDatabaseError(QString(dateTime ? "'%1' is not a valid date and time"
                                                  : "'%1' is not a valid floating-point value")
                                         .arg(v.toString()));
        return d;
    }
    return v.toDouble();
}
void Field::SetAsFloat(double v) {
    if (!m_owner->d->writeCalcNumber(m_index, v, false)) setBoxed(*this, v);
}

bool Field::AsBoolean() const {
    const QVariant v = Value();
    if (!v.isValid() || v.isNull()) return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        // A string is true only for "true" in any case, or "1". Anything else is true when it is a
        // nonzero number or when toBool is.
        return s.compare("true", Qt::CaseInsensitive) == 0 || s == "1";
    }
    return v.toDouble() != 0.0 || v.toBool();
}
void Field::SetAsBoolean(bool v) { SetValue(QVariant(v)); }

TDateTime Field::AsDateTime() const {
    double number = 0;
    if (m_owner->d->contextNumber(m_index, number)) return number;
    return asNumberSlow(true);
}
void Field::SetAsDateTime(TDateTime v) {
    if (!m_owner->d->writeCalcNumber(m_index, v, false)) setBoxed(*this, double(v));
}

QByteArray Field::AsBytes() const {
    const QVariant v = Value();
    if (!v.isValid() || v.isNull()) return QByteArray();
    if (v.typeId() == QMetaType::QString) return v.toString().toUtf8();
    return v.toByteArray();
}
void Field::SetAsBytes(const QByteArray &v) { SetValue(QVariant(v)); }

QString Field::DisplayText() const {
    // OnGetText wins when set. displayFormat applies only to numeric and date or time types, and
    // every other case falls back to AsString.
    if (OnGetText) {
        QString t;
        OnGetText(const_cast<Field &>(*this), t, true);
        return t;
    }
    const QVariant v = Value();
    if (!v.isValid() || v.isNull()) return QString();
    if (!m_def.displayFormat.isEmpty()) {
        switch (m_def.type) {
        case FieldType::Integer:
        case FieldType::LargeInt:
        case FieldType::Float: return FormatFloat(m_def.displayFormat, v.toDouble());
        case FieldType::DateTime:
        case FieldType::Date:
        case FieldType::Time: return FormatDateTime(m_def.displayFormat, v.toDouble());
        default: break;
        }
    }
    return AsString();
}

// ============================================================================ quick numbers

void DataSet::ReadNumbers(const int *fieldIndexes, int count, double *values, bool *nulls) const {
    const Impl &x = *d;
    const size_t fieldCount = x.fieldSlots.size();
    const Impl::FieldSlot *slotTable = x.fieldSlots.data();
    const detail::Column *cols = x.store->cols.data();
    const Store::RowContext *ctx = x.store->context;
    // A stored row being computed: its cells straight from their columns.
    const bool storedRow = ctx && !ctx->buffer && ctx->slot >= 0;
    const size_t s = storedRow ? size_t(ctx->slot) : 0;
    const detail::CalcValues *calc = ctx ? ctx->calc : nullptr;
    for (int i = 0; i < count; ++i) {
        const int fi = fieldIndexes[i];
        if (size_t(fi) >= fieldCount) throw EDatabaseError(QString("Field index %1 out of range").arg(fi));
        const Impl::FieldSlot &f = slotTable[fi];
        if (storedRow && f.numStore != Impl::NoNumber) {
            const detail::Column &c = cols[f.col];
            if (c.type == f.type) {
                // Rows are mostly read in stored order, through more columns than the hardware
                // follows on its own: ask for the cells a few rows on (a hint, never a read).
                constexpr size_t ahead = 16;
                const uint8_t *nullFlags = c.nulls.data();
                // Null flags are one byte per row, so this hint reaches 64 rows ahead; the i32 and
                // f64 hints reach 16 rows ahead.
                __builtin_prefetch(reinterpret_cast<const void *>(uintptr_t(nullFlags) + s + 4 * ahead));
                const bool isNull = nullFlags[s] != 0;
                double value = 0.0;
                switch (f.numStore) {
                case Impl::NumberI32:
                    __builtin_prefetch(reinterpret_cast<const void *>(uintptr_t(c.i32.data()) + 4 * (s + ahead)));
                    if (!isNull) value = double(c.i32.data()[s]);
                    break;
                case Impl::NumberI64:
                    if (!isNull) value = double(c.i64.data()[s]);
                    break;
                default:
                    __builtin_prefetch(reinterpret_cast<const void *>(uintptr_t(c.f64.data()) + 8 * (s + ahead)));
                    if (!isNull) value = c.f64.data()[s];
                    break;
                }
                values[i] = value;
                if (nulls) nulls[i] = isNull;
                continue;
            }
        }
        double value = 0.0;
        bool isNull = true;
        bool done = false;
        // Calculated Null and Number values are read directly; a Boxed value goes through the
        // field's own accessors.
        if (f.col < 0 && f.ci >= 0 && calc && size_t(f.ci) < calc->size()) {
            switch (calc->kind[size_t(f.ci)]) {
            case detail::CalcValues::Null: done = true; break;
            case detail::CalcValues::Number: value = calc->num[size_t(f.ci)]; isNull = false; done = true; break;
            default: break;
            }
        }
        if (!done) {
            const Field &field = *x.fields[size_t(fi)];
            isNull = field.IsNull();
            // Date, time and datetime fields go through AsDateTime, and all others through
            // AsFloat.
            const bool dateTime = f.type == FieldType::DateTime || f.type == FieldType::Date || f.type == FieldType::Time;
            value = dateTime ? field.AsDateTime() : field.AsFloat();
        }
        values[i] = value;
        if (nulls) nulls[i] = isNull;
    }
}

// Reads numbers from one view row without moving the cursor. An inactive dataset or a row outside
// the view gives zeros marked null, though field indexes are still checked. A context for the
// row's slot is installed for the read and the previous one is restored afterwards, also when an
// exception is thrown.
void DataSet::NumbersAt(int viewRow, const int *fieldIndexes, int count, double *values, bool *nulls) const {
    const Impl &x = *d;
    if (x.active) x.ensureView();
    if (!x.active || size_t(viewRow) >= x.view.size()) {
        for (int i = 0; i < count; ++i) {
            if (size_t(fieldIndexes[i]) >= x.fieldSlots.size())
                throw EDatabaseError(QString("Field index %1 out of range").arg(fieldIndexes[i]));
            values[i] = 0.0;
            if (nulls) nulls[i] = true;
        }
        return;
    }
    Store::RowContext ctx;
    ctx.slot = x.view[size_t(viewRow)];
    // The handler runs only when a calculated field is asked for.
    bool calculated = false;
    // Calculated values are computed only when some requested field is calculated, so OnCalcFields
    // does not run for stored columns alone.
    for (int i = 0; i < count && !calculated; ++i)
        calculated = size_t(fieldIndexes[i]) < x.fieldSlots.size() && x.fieldSlots[size_t(fieldIndexes[i])].ci >= 0;
    if (calculated) ctx.calc = const_cast<detail::CalcValues *>(&x.calcForSlot(ctx.slot));
    const Store::RowContext *prev = x.store->context;
    x.store->context = &ctx;
    try {
        ReadNumbers(fieldIndexes, count, values, nulls);
    } catch (...) {
        x.store->context = prev;
        throw;
    }
    x.store->context = prev;
}

// Sets many fields at once, normally from inside OnCalcFields. A calculated field within the
// context's values is written directly. For a negative ci or no context, size_t(f.ci) is not below
// calcSize, so the value goes through SetAsFloat instead.
void DataSet::SetCalcNumbers(const int *fieldIndexes, const double *values, int count) {
    Impl &x = *d;
    const size_t fieldCount = x.fieldSlots.size();
    const Impl::FieldSlot *slotTable = x.fieldSlots.data();
    const Store::RowContext *ctx = x.store->context;
    detail::CalcValues *calc = ctx ? ctx->calc : nullptr;
    const size_t calcSize = calc ? calc->size() : 0;
    for (int i = 0; i < count; ++i) {
        const int fi = fieldIndexes[i];
        if (size_t(fi) >= fieldCount) throw EDatabaseError(QString("Field index %1 out of range").arg(fi));
        const Impl::FieldSlot &f = slotTable[fi];
        const double v = values[i];
        if (size_t(f.ci) < calcSize) {
            // As SetAsFloat keeps it; on an integer field a whole number in range is what the
            // general way sets too (in range, the integer conversion is exact: no trunc call).
            if (f.takesNumber & 2) {
                calc->setNumber(size_t(f.ci), v);
                continue;
            }
            // On an Integer field only a whole number in int range takes the direct write: 3.0 is
            // stored as 3, while 3.5 or 3e10 go through SetAsFloat.
            if ((f.takesNumber & 1) && v >= -2147483648.0 && v <= 2147483647.0 && v == double(int(v))) {
                calc->setNumber(size_t(f.ci), double(int(v)));
                continue;
            }
        }
        x.fields[size_t(fi)]->SetAsFloat(v);
    }
}

} // namespace hv
