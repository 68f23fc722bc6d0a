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
// Keywords in any case; strings with doubled quotes; a string compared with a
// date-time field is read as a date (or date-time) with the format settings.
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
};

class FilterExpression {
public:
    virtual ~FilterExpression() = default;
    // caseInsensitive: foCaseInsensitive; partialCompare: a trailing '*' in a string
    // literal compared with '=' matches a prefix unless foNoPartialCompare.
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
