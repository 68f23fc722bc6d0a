#pragma once
// The one filter language of the program: parsed once, evaluated per row.
//
//   expr     := orExpr
//   orExpr   := andExpr { OR andExpr }
//   andExpr  := notExpr { AND notExpr }
//   notExpr  := NOT notExpr | compare
//   compare  := operand [ (= | <> | < | > | <= | >=) operand
//                        | [NOT] LIKE operand | [NOT] IN ( operand {, operand} )
//                        | IS [NOT] NULL ]
//   operand  := field | [field name] | 'string' | number | ( expr ) | function
//               | TRUE | FALSE
//   function := UPPER ( operand ) | LOWER ( operand )
// Keywords in any case; strings with doubled quotes; numbers with "." decimals.
// The fields of a comparison decide how it compares (text, number, date-time,
// Boolean); constants are converted once when parsed. A string compared with a
// date-time field is read as a date (or date-time) with the format settings, in
// the order of their short date pattern, so the collapsed pattern ("d/M/y", two-digit
// year) reads back as the same day (FilterDateReader.h). A Boolean field compares
// with True/False, 1/0 or 'True'/'False', and may stand alone as a condition.
// A comparison with a null value is neither true nor false (NOT keeps it so);
// only IS [NOT] NULL tests for null. An empty text matches every row.
// Filters are never turned into SQL.

#include "platform/dataset/DataSet.h"
#include <QString>
#include <QVariant>
#include <memory>

namespace hv {

// How the expression finds fields and their values.
class FilterFieldResolver {
public:
    virtual ~FilterFieldResolver() = default;
    virtual int fieldIndex(const QString &name) const = 0;       // any case; -1 when unknown
    virtual FieldType fieldType(int index) const = 0;
};

class FilterRow {
public:
    virtual ~FilterRow() = default;
    virtual QVariant value(int fieldIndex) const = 0;            // null QVariant for null
    // Optional: the stored value itself, where the row keeps it as a QVariant; saves
    // a copy per comparison. nullptr: value() is asked instead.
    virtual const QVariant *storedValue(int fieldIndex) const { (void)fieldIndex; return nullptr; }
    // Optional: a stored number read without a QVariant, exactly as value() would give it.
    // False where the field holds no plain number: value() is asked instead.
    virtual bool storedNumber(int fieldIndex, double &out, bool &isNull) const {
        (void)fieldIndex, (void)out, (void)isNull;
        return false;
    }
};

class FilterExpression {
public:
    virtual ~FilterExpression() = default;
    // caseInsensitive: foCaseInsensitive; partialCompare: a trailing '*' in a string
    // literal compared with '=' (or '<>') matches a prefix unless foNoPartialCompare.
    // Never throws; safe to call from several threads at once.
    virtual bool matches(const FilterRow &row, int filterOptions) const = 0;
    // The fields the expression reads (for change tracking).
    virtual std::vector<int> fieldsUsed() const = 0;

    // Throws EDatabaseError naming what is wrong and where, e.g.
    // "Filter expression error at position 12: unknown field 'Nmae'".
    static std::unique_ptr<FilterExpression> parse(const QString &text,
                                                   const FilterFieldResolver &fields,
                                                   const FormatSettings &fs);
};

// Aggregate expressions: FUNC(field) or FUNC(*) with FUNC one of max, min, sum, count, avg.
struct ParsedAggregate {
    enum Func { Max, Min, Sum, Count, Avg } func = Max;
    int fieldIndex = -1;      // -1 for count(*)
};
ParsedAggregate ParseAggregate(const QString &expression, const FilterFieldResolver &fields); // throws EDatabaseError

} // namespace hv
