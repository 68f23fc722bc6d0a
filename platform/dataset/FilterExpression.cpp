/*
 * Compiles filter text into a tree of condition nodes that is tested against one row at a time,
 * and parses the single-call aggregate expressions. tokenize turns the text into tokens ending in
 * an End token. Parser builds the tree by recursive descent: it fixes each node's kind, converts
 * constants once through coerce, and picks specialised nodes when a field is compared with
 * constants. ParsedFilter owns the root and records the field indexes it reads. For each row it
 * builds a Ctx from the filter options and accepts the row only when the root tests True.
 */
#include "platform/dataset/FilterExpression.h"
#include "platform/dataset/FilterDateReader.h"

#include <algorithm>
#include <cmath>

namespace hv {

namespace {

// ---------------------------------------------------------------------------------------------
// Tokens

enum class Tok { End, Ident, String, Number, Op, LParen, RParen, Comma, Minus, Star };

// One lexical unit. pos feeds error messages. bracketed marks a [name] identifier, which isKeyword
// never treats as a keyword.
struct Token {
    Tok kind = Tok::End;
    QString text;      // identifier, string contents, number or operator as written
    int pos = 0;       // 0-based character position
    bool bracketed = false;
};

// pos is 0-based and is reported plus one. The throw unwinds out of Parser::parse or
// ParseAggregate, so no partial tree is returned.
[[noreturn]] void fail(const QString &what, int pos, const QString &message) {
    throw EDatabaseError(QStringLiteral("%1 error at position %2: %3").arg(what).arg(pos + 1).arg(message));
}

QString describe(const Token &t) {
    switch (t.kind) {
    case Tok::End: return QStringLiteral("end of expression");
    case Tok::String: return QStringLiteral("string '%1'").arg(t.text);
    case Tok::Ident: return t.bracketed ? QStringLiteral("'[%1]'").arg(t.text) : QStringLiteral("'%1'").arg(t.text);
    default: return QStringLiteral("'%1'").arg(t.text);
    }
}

bool isAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }
bool isIdentStart(QChar c) { return c.isLetter() || c == '_'; }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == '_'; }

// The list always ends with one End token whose pos is the text length; the parser's cur and next
// rely on that token to stay inside the vector.
std::vector<Token> tokenize(const QString &s, const QString &what) {
    std::vector<Token> out;
    const int n = int(s.size());
    int i = 0;
    while (true) {
        while (i < n && s[i].isSpace()) ++i;
        Token t;
        t.pos = i;
        if (i >= n) {
            out.push_back(t);
            return out;
        }
        const QChar c = s[i];
        // Inside quotes a doubled quote stands for one, so 'it''s' gives it's; text that runs out
        // before the closing quote is an error.
        if (c == '\'') {
            QString text;
            int j = i + 1;
            while (true) {
                if (j >= n)
                    fail(what, i, QStringLiteral("unterminated string"));
                if (s[j] == '\'') {
                    if (j + 1 < n && s[j + 1] == '\'') { // doubled quote: one quote in the text
                        text += '\'';
                        j += 2;
                        continue;
                    }
                    break;
                }
                text += s[j++];
            }
            t.kind = Tok::String;
            t.text = text;
            i = j + 1;
        } else if (c == '[') {
            const int j = int(s.indexOf(']', i + 1));
            if (j < 0)
                fail(what, i, QStringLiteral("missing ']'"));
            t.kind = Tok::Ident;
            t.text = s.mid(i + 1, j - i - 1).trimmed();
            t.bracketed = true;
            if (t.text.isEmpty())
                fail(what, i, QStringLiteral("empty field name"));
            i = j + 1;
        } else if (isAsciiDigit(c) || (c == '.' && i + 1 < n && isAsciiDigit(s[i + 1]))) {
            int j = i;
            while (j < n && isAsciiDigit(s[j])) ++j;
            if (j < n && s[j] == '.') {
                ++j;
                while (j < n && isAsciiDigit(s[j])) ++j;
            }
            if (j < n && isIdentChar(s[j]))
                fail(what, i, QStringLiteral("invalid number '%1'").arg(s.mid(i, j - i + 1)));
            t.kind = Tok::Number;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (isIdentStart(c)) {
            int j = i;
            while (j < n && isIdentChar(s[j])) ++j;
            t.kind = Tok::Ident;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (c == '<' || c == '>' || c == '=') {
            int j = i + 1;
            if (c == '<' && j < n && (s[j] == '>' || s[j] == '='))
                ++j;
            else if (c == '>' && j < n && s[j] == '=')
                ++j;
            t.kind = Tok::Op;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (c == '(' || c == ')' || c == ',' || c == '-' || c == '*') {
            t.kind = c == '(' ? Tok::LParen : c == ')' ? Tok::RParen : c == ',' ? Tok::Comma
                   : c == '-' ? Tok::Minus : Tok::Star;
            t.text = c;
            ++i;
        } else {
            fail(what, i, QStringLiteral("unexpected character '%1'").arg(c));
        }
        out.push_back(t);
    }
}

// ---------------------------------------------------------------------------------------------
// Values of a row

enum class Kind { String, Number, DateTime, Boolean, Blob };
// The result of a condition. Unknown comes from null values and spreads through NOT, AND and OR.
enum class Tri : unsigned char { False, True, Unknown };

Tri tri(bool b) { return b ? Tri::True : Tri::False; }

// Groups the field types into the five kinds that comparisons work in; a type value outside the
// switch falls back to String.
Kind kindOf(FieldType t) {
    switch (t) {
    case FieldType::String:
    case FieldType::Memo: return Kind::String;
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Float: return Kind::Number;
    case FieldType::Boolean: return Kind::Boolean;
    case FieldType::DateTime:
    case FieldType::Date:
    case FieldType::Time: return Kind::DateTime;
    case FieldType::Blob: return Kind::Blob;
    }
    return Kind::String;
}

bool isNullValue(const QVariant &v) { return !v.isValid() || v.isNull(); }

// A row's value, without a copy where the row hands out its stored QVariant.
const QVariant &fetch(const FilterRow &row, int index, QVariant &scratch) {
    if (const QVariant *stored = row.storedValue(index))
        return *stored;
    scratch = row.value(index);
    return scratch;
}

// The settings' separator becomes '.' before the conversion, so with ',' the text "3,5" gives 3.5.
// Infinite and NaN results count as failures.
bool textToDouble(const QString &text, QChar decimalSeparator, double &out) {
    QString t = text.trimmed();
    if (decimalSeparator != '.')
        t.replace(decimalSeparator, '.');
    bool ok = false;
    out = t.toDouble(&ok);
    return ok && std::isfinite(out);
}

// After trimming, only true or false in any case, 1 or 0 convert; text such as "yes" fails.
bool textToBool(const QString &text, bool &out) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1")) {
        out = true;
        return true;
    }
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0")) {
        out = false;
        return true;
    }
    return false;
}

// The common stored types are read in place; anything else through QVariant's conversions.
bool variantToDouble(const QVariant &v, double &out) {
    switch (v.typeId()) {
    case QMetaType::Double: out = *static_cast<const double *>(v.constData()); return true;
    case QMetaType::Int: out = *static_cast<const int *>(v.constData()); return true;
    case QMetaType::LongLong: out = double(*static_cast<const qlonglong *>(v.constData())); return true;
    case QMetaType::Bool: out = *static_cast<const bool *>(v.constData()) ? 1.0 : 0.0; return true;
    // Date and time values become TDateTime day numbers. A QDate is taken at midnight, and a QTime
    // as the milliseconds since midnight over MSecsPerDay.
    case QMetaType::QDateTime: out = QDateTimeToDateTime(v.toDateTime()); return true;
    case QMetaType::QDate: out = QDateTimeToDateTime(QDateTime(v.toDate(), QTime(0, 0))); return true;
    case QMetaType::QTime: out = v.toTime().msecsSinceStartOfDay() / MSecsPerDay; return true;
    // Stored text is read with '.' as the decimal separator, whatever the settings say.
    case QMetaType::QString: return textToDouble(*static_cast<const QString *>(v.constData()), '.', out);
    default: {
        if (isNullValue(v))
            return false;
        bool ok = false;
        out = v.toDouble(&ok);
        return ok;
    }
    }
}

bool variantToBool(const QVariant &v, bool &out) {
    switch (v.typeId()) {
    case QMetaType::Bool: out = *static_cast<const bool *>(v.constData()); return true;
    case QMetaType::QString: return textToBool(*static_cast<const QString *>(v.constData()), out);
    default: {
        // Any other value goes through variantToDouble and is true when nonzero, so 2 gives true
        // and 0.0 gives false.
        double d = 0;
        if (!variantToDouble(v, d))
            return false;
        out = d != 0;
        return true;
    }
    }
}

// The text of a non-null value without copying it when the value holds a QString.
const QString &textOf(const QVariant &v, QString &scratch) {
    if (v.typeId() == QMetaType::QString)
        return *static_cast<const QString *>(v.constData());
    scratch = v.toString();
    return scratch;
}

// Case folding maps one character to one, so texts of different lengths never match.
bool sameText(const QString &a, const QString &b, Qt::CaseSensitivity cs) {
    return a.size() == b.size() && (cs == Qt::CaseSensitive ? a == b : QString::compare(a, b, cs) == 0);
}

// ---------------------------------------------------------------------------------------------
// The tree

struct Ctx {
    const FilterRow &row;
    Qt::CaseSensitivity cs;
    bool partial;
};

// Every node has a kind fixed when parsed; a comparison reads both sides through the
// accessor of its kind. Accessors answer false (test: Unknown) for a null value.
class Node {
public:
    Node(Kind k, int p) : kind(k), pos(p) {}
    virtual ~Node() = default;
    // Only Literal answers true; the parser relies on this to decide what to coerce, which side to
    // swap and which specialised node to build.
    virtual bool isConst() const { return false; }
    virtual bool isNull(const Ctx &) const { return false; }
    virtual bool num(const Ctx &, double &) const { return false; }
    virtual bool str(const Ctx &, QString &) const { return false; }
    // The default Unknown applies to nodes of the text, number and date kinds. The parser refuses
    // these wherever a condition is needed, through requireCondition.
    virtual Tri test(const Ctx &) const { return Tri::Unknown; }
    // Appends the row field indexes the subtree reads; ParsedFilter sorts these and removes
    // duplicates.
    virtual void collectFields(std::vector<int> &) const {}

    // The kind of the node's value; every condition node is Boolean.
    const Kind kind;
    // The 0-based token position, used in parse error messages.
    const int pos;
};
using NodeP = std::unique_ptr<Node>;

class FieldNode final : public Node {
public:
    // The node's kind follows the field's declared type, not the type of the QVariant that a row
    // happens to hold.
    FieldNode(int index, FieldType type, int p) : Node(kindOf(type), p), m_index(index) {}
    bool isNull(const Ctx &c) const override {
        QVariant scratchValue;
        return isNullValue(fetch(c.row, m_index, scratchValue));
    }
    bool num(const Ctx &c, double &out) const override {
        QVariant scratchValue;
        const QVariant &v = fetch(c.row, m_index, scratchValue);
        return !isNullValue(v) && variantToDouble(v, out);
    }
    bool str(const Ctx &c, QString &out) const override {
        QVariant scratchValue;
        const QVariant &v = fetch(c.row, m_index, scratchValue);
        if (isNullValue(v)) {
            // A text never set compares as the empty text, as the table engine stores it.
            if (kind != Kind::String)
                return false;
            out.clear();
            return true;
        }
        // A stored QString is copied directly; other values go through QVariant's text conversion.
        if (v.typeId() == QMetaType::QString)
            out = *static_cast<const QString *>(v.constData());
        else
            out = v.toString();
        return true;
    }
    // A field used as a condition: a stored "true", "1" or nonzero number passes, and a null value
    // or text that does not convert gives Unknown.
    Tri test(const Ctx &c) const override {
        QVariant scratchValue;
        const QVariant &v = fetch(c.row, m_index, scratchValue);
        bool b = false;
        if (isNullValue(v) || !variantToBool(v, b))
            return Tri::Unknown;
        return tri(b);
    }
    void collectFields(std::vector<int> &out) const override { out.push_back(m_index); }
    int index() const { return m_index; }

private:
    int m_index;
};

// A constant, converted once to the kind it is compared as.
class Literal final : public Node {
public:
    // The text, number and Boolean forms are all kept, so coerce can rebuild the constant in
    // another kind without reparsing.
    Literal(Kind k, int p, const QString &text, double number, bool boolean)
        : Node(k, p), m_text(text), m_number(number), m_bool(boolean) {}
    bool isConst() const override { return true; }
    bool num(const Ctx &, double &out) const override { out = m_number; return true; }
    bool str(const Ctx &, QString &out) const override { out = m_text; return true; }
    Tri test(const Ctx &) const override { return tri(m_bool); }
    const QString &text() const { return m_text; }
    double number() const { return m_number; }
    bool boolean() const { return m_bool; }

private:
    QString m_text;
    double m_number;
    bool m_bool;
};

class CaseFunction final : public Node {
public:
    CaseFunction(NodeP arg, bool upper, int p) : Node(Kind::String, p), m_arg(std::move(arg)), m_upper(upper) {}
    // UPPER(x) IS NULL follows x, because the test is delegated to the argument.
    bool isNull(const Ctx &c) const override { return m_arg->isNull(c); }
    bool str(const Ctx &c, QString &out) const override {
        if (!m_arg->str(c, out))
            return false;
        out = m_upper ? out.toUpper() : out.toLower();
        return true;
    }
    void collectFields(std::vector<int> &out) const override { m_arg->collectFields(out); }

private:
    NodeP m_arg;
    bool m_upper;
};

enum class Op { Eq, Ne, Lt, Gt, Le, Ge };

// Used when the operands are swapped: 5 < x becomes x > 5. Eq and Ne stay as they are.
Op mirror(Op op) {
    switch (op) {
    case Op::Lt: return Op::Gt;
    case Op::Gt: return Op::Lt;
    case Op::Le: return Op::Ge;
    case Op::Ge: return Op::Le;
    default: return op;
    }
}

// c is the sign of a three-way comparison: negative, zero or positive.
bool holds(Op op, int c) {
    switch (op) {
    case Op::Eq: return c == 0;
    case Op::Ne: return c != 0;
    case Op::Lt: return c < 0;
    case Op::Gt: return c > 0;
    case Op::Le: return c <= 0;
    case Op::Ge: return c >= 0;
    }
    return false;
}

// Date-times equal within half a millisecond, so a value stored from a text with seconds
// and the same text in a filter meet despite the binary fraction.
constexpr double kDateTimeTolerance = 0.5 / MSecsPerDay;

// Only date-times get a tolerance; numbers must be exactly equal.
double toleranceOf(Kind k) { return k == Kind::DateTime ? kDateTimeTolerance : 0.0; }

// A difference within the tolerance counts as equal, so the result is -1, 0 or 1.
int compareNumbers(double a, double b, double tolerance) {
    if (std::fabs(a - b) <= tolerance)
        return 0;
    return a < b ? -1 : 1;
}

// The general comparison: both sides were coerced to m_kind by the parser, and each side is read
// through that kind's accessor.
class Compare final : public Node {
public:
    Compare(Op op, Kind k, NodeP a, NodeP b, int p)
        : Node(Kind::Boolean, p), m_op(op), m_kind(k), m_a(std::move(a)), m_b(std::move(b)) {
        m_tolerance = toleranceOf(k);
        // A trailing '*' in a text constant compared for (in)equality: a prefix match.
        if (k == Kind::String && (op == Op::Eq || op == Op::Ne) && m_b->isConst()) {
            const QString &t = static_cast<const Literal &>(*m_b).text();
            if (t.endsWith('*')) {
                m_partial = true;
                m_prefix = t.left(t.size() - 1);
            }
        }
    }
    Tri test(const Ctx &c) const override {
        switch (m_kind) {
        case Kind::Number:
        case Kind::DateTime: {
            double x = 0, y = 0;
            // If either side is null, or does not convert to a number, the comparison gives
            // Unknown.
            if (!m_a->num(c, x) || !m_b->num(c, y))
                return Tri::Unknown;
            return tri(holds(m_op, compareNumbers(x, y, m_tolerance)));
        }
        case Kind::String: {
            QString x, y;
            if (!m_a->str(c, x))
                return Tri::Unknown;
            // A prefix match never reads the constant's own text. With foNoPartialCompare set, the
            // '*' is compared as an ordinary character.
            if (m_partial && c.partial) {
                const bool starts = x.startsWith(m_prefix, c.cs);
                return tri(m_op == Op::Eq ? starts : !starts);
            }
            if (!m_b->str(c, y))
                return Tri::Unknown;
            return tri(holds(m_op, QString::compare(x, y, c.cs)));
        }
        case Kind::Boolean: {
            const Tri x = m_a->test(c);
            if (x == Tri::Unknown)
                return Tri::Unknown;
            const Tri y = m_b->test(c);
            if (y == Tri::Unknown)
                return Tri::Unknown;
            // False orders below True: the difference of the two flags gives -1, 0 or 1.
            return tri(holds(m_op, int(x == Tri::True) - int(y == Tri::True)));
        }
        case Kind::Blob: break;
        }
        return Tri::Unknown;
    }
    void collectFields(std::vector<int> &out) const override {
        m_a->collectFields(out);
        m_b->collectFields(out);
    }

private:
    Op m_op;
    Kind m_kind;
    NodeP m_a, m_b;
    double m_tolerance = 0;
    bool m_partial = false;
    QString m_prefix;
};

// The common shapes, a field against constants, read the row's value in place.
class FieldNumberCompare final : public Node {
public:
    FieldNumberCompare(int index, Op op, double constant, double tolerance, int p)
        : Node(Kind::Boolean, p), m_index(index), m_op(op), m_constant(constant), m_tolerance(tolerance) {}
    Tri test(const Ctx &c) const override {
        double x = 0;
        bool isNull = false;
        // The row's in-place number path is tried first. When the row answers false, the value is
        // fetched and converted instead.
        if (c.row.storedNumber(m_index, x, isNull)) {
            if (isNull)
                return Tri::Unknown;
        } else {
            QVariant scratchValue;
            const QVariant &v = fetch(c.row, m_index, scratchValue);
            if (isNullValue(v) || !variantToDouble(v, x))
                return Tri::Unknown;
        }
        return tri(holds(m_op, compareNumbers(x, m_constant, m_tolerance)));
    }
    void collectFields(std::vector<int> &out) const override { out.push_back(m_index); }

private:
    int m_index;
    Op m_op;
    double m_constant;
    double m_tolerance;
};

class FieldTextCompare final : public Node {
public:
    FieldTextCompare(int index, Op op, const QString &constant, int p)
        : Node(Kind::Boolean, p), m_index(index), m_op(op), m_constant(constant) {
        // A trailing '*' in the constant compared for (in)equality: a prefix match.
        if ((op == Op::Eq || op == Op::Ne) && constant.endsWith('*')) {
            m_partial = true;
            m_prefix = constant.left(constant.size() - 1);
        }
    }
    Tri test(const Ctx &c) const override {
        QVariant scratchValue;
        const QVariant &v = fetch(c.row, m_index, scratchValue);
        QString scratch;
        // A null value reads as the empty text, as in FieldNode::str, so a null text field = '' is
        // True and never Unknown.
        const QString &x = isNullValue(v) ? scratch : textOf(v, scratch);
        if (m_partial && c.partial) {
            const bool starts = x.startsWith(m_prefix, c.cs);
            return tri(m_op == Op::Eq ? starts : !starts);
        }
        // Equality uses sameText, so texts of different lengths are rejected before any
        // comparison; ordering operators need QString::compare.
        if (m_op == Op::Eq)
            return tri(sameText(x, m_constant, c.cs));
        if (m_op == Op::Ne)
            return tri(!sameText(x, m_constant, c.cs));
        return tri(holds(m_op, QString::compare(x, m_constant, c.cs)));
    }
    void collectFields(std::vector<int> &out) const override { out.push_back(m_index); }

private:
    int m_index;
    Op m_op;
    QString m_constant;
    bool m_partial = false;
    QString m_prefix;
};

class FieldInNumbers final : public Node {
public:
    FieldInNumbers(int index, std::vector<double> items, double tolerance, int p)
        : Node(Kind::Boolean, p), m_index(index), m_items(std::move(items)), m_tolerance(tolerance) {}
    Tri test(const Ctx &c) const override {
        QVariant scratchValue;
        const QVariant &v = fetch(c.row, m_index, scratchValue);
        double x = 0;
        // A null field is Unknown; otherwise any item within the tolerance gives True, and no
        // match gives False, because constant items are never null.
        if (isNullValue(v) || !variantToDouble(v, x))
            return Tri::Unknown;
        for (double y : m_items)
            if (compareNumbers(x, y, m_tolerance) == 0)
                return Tri::True;
        return Tri::False;
    }
    void collectFields(std::vector<int> &out) const override { out.push_back(m_index); }

private:
    int m_index;
    std::vector<double> m_items;
    double m_tolerance;
};

class FieldInTexts final : public Node {
public:
    FieldInTexts(int index, QStringList items, int p) : Node(Kind::Boolean, p), m_index(index), m_items(std::move(items)) {}
    Tri test(const Ctx &c) const override {
        QVariant scratchValue;
        const QVariant &v = fetch(c.row, m_index, scratchValue);
        QString scratch;
        // A null field reads as the empty text, so IN ('') matches it; the result is True or
        // False, never Unknown. A '*' in an item is compared as written.
        const QString &x = isNullValue(v) ? scratch : textOf(v, scratch);
        for (const QString &y : m_items)
            if (sameText(x, y, c.cs))
                return Tri::True;
        return Tri::False;
    }
    void collectFields(std::vector<int> &out) const override { out.push_back(m_index); }

private:
    int m_index;
    QStringList m_items;
};

bool sameChar(QChar a, QChar b, Qt::CaseSensitivity cs) {
    return a == b || (cs == Qt::CaseInsensitive && a.toCaseFolded() == b.toCaseFolded());
}

// '%' any run of characters, '_' exactly one.
bool likeMatch(QStringView s, QStringView p, Qt::CaseSensitivity cs) {
    // Greedy matching that remembers the last '%' and, on a mismatch, retries one character
    // further along the text. For "abcbd" against "a%d", the '%' stands for "bcb" after three
    // retries. Neither '%' nor '_' can be escaped.
    qsizetype i = 0, j = 0, star = -1, mark = 0;
    while (i < s.size()) {
        if (j < p.size() && p[j] == '%') {
            star = j++;
            mark = i;
        } else if (j < p.size() && (p[j] == '_' || sameChar(p[j], s[i], cs))) {
            ++i;
            ++j;
        } else if (star >= 0) {
            j = star + 1;
            i = ++mark;
        } else {
            return false;
        }
    }
    while (j < p.size() && p[j] == '%') ++j;
    return j == p.size();
}

class Like final : public Node {
public:
    Like(NodeP value, NodeP pattern, int p) : Node(Kind::Boolean, p), m_value(std::move(value)), m_pattern(std::move(pattern)) {}
    Tri test(const Ctx &c) const override {
        QString v, pat;
        // Both sides are read as text. A null text field reads as '' and still matches, while a
        // null of another kind gives Unknown.
        if (!m_value->str(c, v) || !m_pattern->str(c, pat))
            return Tri::Unknown;
        return tri(likeMatch(v, pat, c.cs));
    }
    void collectFields(std::vector<int> &out) const override {
        m_value->collectFields(out);
        m_pattern->collectFields(out);
    }

private:
    NodeP m_value, m_pattern;
};

class In final : public Node {
public:
    In(Kind k, NodeP value, std::vector<NodeP> items, int p)
        : Node(Kind::Boolean, p), m_kind(k), m_value(std::move(value)), m_items(std::move(items)) {}
    // A match wins even if another item is Unknown. When nothing matches, any Unknown item makes
    // the result Unknown, otherwise it is False.
    Tri test(const Ctx &c) const override {
        bool sawUnknown = false;
        switch (m_kind) {
        case Kind::Number:
        case Kind::DateTime: {
            double x = 0, y = 0;
            if (!m_value->num(c, x))
                return Tri::Unknown;
            const double tol = toleranceOf(m_kind);
            for (const NodeP &item : m_items) {
                if (!item->num(c, y)) sawUnknown = true;
                else if (compareNumbers(x, y, tol) == 0) return Tri::True;
            }
            break;
        }
        case Kind::String: {
            QString x, y;
            if (!m_value->str(c, x))
                return Tri::Unknown;
            for (const NodeP &item : m_items) {
                if (!item->str(c, y)) sawUnknown = true;
                else if (sameText(x, y, c.cs)) return Tri::True;
            }
            break;
        }
        case Kind::Boolean: {
            const Tri x = m_value->test(c);
            if (x == Tri::Unknown)
                return Tri::Unknown;
            for (const NodeP &item : m_items) {
                const Tri y = item->test(c);
                if (y == Tri::Unknown) sawUnknown = true;
                else if (y == x) return Tri::True;
            }
            break;
        }
        case Kind::Blob: return Tri::Unknown;
        }
        return sawUnknown ? Tri::Unknown : Tri::False;
    }
    void collectFields(std::vector<int> &out) const override {
        m_value->collectFields(out);
        for (const NodeP &item : m_items)
            item->collectFields(out);
    }

private:
    Kind m_kind;
    NodeP m_value;
    std::vector<NodeP> m_items;
};

class IsNull final : public Node {
public:
    IsNull(NodeP value, bool negated, int p) : Node(Kind::Boolean, p), m_value(std::move(value)), m_negated(negated) {}
    // Never Unknown: the node asks the value whether it is null, and m_negated inverts the answer
    // for IS NOT NULL.
    Tri test(const Ctx &c) const override { return tri(m_value->isNull(c) != m_negated); }
    void collectFields(std::vector<int> &out) const override { m_value->collectFields(out); }

private:
    NodeP m_value;
    bool m_negated;
};

// Three-valued logic: a comparison with a null value is Unknown, and only True passes.
class Not final : public Node {
public:
    Not(NodeP a, int p) : Node(Kind::Boolean, p), m_a(std::move(a)) {}
    Tri test(const Ctx &c) const override {
        const Tri t = m_a->test(c);
        // Unknown stays Unknown, so NOT (x = 1) still excludes a row where x is null.
        return t == Tri::Unknown ? t : tri(t == Tri::False);
    }
    void collectFields(std::vector<int> &out) const override { m_a->collectFields(out); }

private:
    NodeP m_a;
};

// A run of ANDs (or ORs) is one node with its operands in order, so a long chain
// neither nests deeply nor costs a call per level.
class Logic final : public Node {
public:
    Logic(bool isAnd, std::vector<NodeP> operands, int p)
        : Node(Kind::Boolean, p), m_and(isAnd), m_operands(std::move(operands)) {}
    // Stops at the first decisive operand: False for AND, True for OR. Otherwise the result is
    // Unknown if any operand was Unknown, so True AND Unknown rejects the row.
    Tri test(const Ctx &c) const override {
        const Tri decisive = m_and ? Tri::False : Tri::True;
        bool unknown = false;
        for (const NodeP &n : m_operands) {
            const Tri t = n->test(c);
            if (t == decisive)
                return t;
            unknown = unknown || t == Tri::Unknown;
        }
        return unknown ? Tri::Unknown : m_and ? Tri::True : Tri::False;
    }
    void collectFields(std::vector<int> &out) const override {
        for (const NodeP &n : m_operands)
            n->collectFields(out);
    }

private:
    bool m_and;
    std::vector<NodeP> m_operands;
};

// ---------------------------------------------------------------------------------------------
// The parser

const QString kFilterWhat = QStringLiteral("Filter expression");
const QString kAggregateWhat = QStringLiteral("Aggregate expression");

// Keywords ignore case and are never bracketed, so [And] can name a field called AND.
bool isKeyword(const Token &t, const char *word) {
    return t.kind == Tok::Ident && !t.bracketed && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// TRUE and FALSE are absent here because parsePrimary turns them into constants before checking
// reserved words.
bool isReserved(const Token &t) {
    for (const char *w : {"AND", "OR", "NOT", "IN", "LIKE", "IS", "NULL"})
        if (isKeyword(t, w))
            return true;
    return false;
}

QString kindName(Kind k) {
    switch (k) {
    case Kind::String: return QStringLiteral("text");
    case Kind::Number: return QStringLiteral("number");
    case Kind::DateTime: return QStringLiteral("date");
    case Kind::Boolean: return QStringLiteral("Boolean");
    case Kind::Blob: return QStringLiteral("blob");
    }
    return {};
}

// Recursive descent over m_tokens, binding loosest to tightest: OR, AND, NOT, one comparison, then
// a primary. m_i only moves forward and stops at the End token.
class Parser {
public:
    Parser(const QString &text, const FilterFieldResolver &fields, const FormatSettings &fs)
        : m_tokens(tokenize(text, kFilterWhat)), m_fields(fields), m_fs(fs) {}

    NodeP parse() {
        NodeP root = parseOr();
        // The whole text must be used up, and the root must be a condition, so a bare field name
        // such as Price is refused.
        if (cur().kind != Tok::End)
            fail(kFilterWhat, cur().pos, QStringLiteral("unexpected %1").arg(describe(cur())));
        requireCondition(*root);
        return root;
    }

private:
    const Token &cur() const { return m_tokens[m_i]; }
    // Clamped to the last token, so looking ahead past the end sees End.
    const Token &next() const { return m_tokens[std::min(m_i + 1, m_tokens.size() - 1)]; }
    void advance() { if (m_i + 1 < m_tokens.size()) ++m_i; }

    void expect(Tok kind, const QString &what) {
        if (cur().kind != kind)
            fail(kFilterWhat, cur().pos, QStringLiteral("expected %1 but found %2").arg(what, describe(cur())));
        advance();
    }

    void requireCondition(const Node &n) const {
        if (n.kind != Kind::Boolean)
            fail(kFilterWhat, n.pos, QStringLiteral("expected a condition, found a %1 value").arg(kindName(n.kind)));
    }

    NodeP parseOr() { return parseLogic(false); }
    NodeP parseAnd() { return parseLogic(true); }

    // OR gathers operands from parseAnd, and AND gathers them from parseNot. A chain becomes one
    // Logic node placed at its first operator. A single operand is returned unchecked and is left
    // to the caller to check.
    NodeP parseLogic(bool isAnd) {
        const char *word = isAnd ? "AND" : "OR";
        NodeP first = isAnd ? parseNot() : parseAnd();
        if (!isKeyword(cur(), word))
            return first;
        const int p = cur().pos;
        std::vector<NodeP> operands;
        operands.push_back(std::move(first));
        while (isKeyword(cur(), word)) {
            advance();
            operands.push_back(isAnd ? parseNot() : parseAnd());
        }
        for (const NodeP &n : operands)
            requireCondition(*n);
        return std::make_unique<Logic>(isAnd, std::move(operands), p);
    }

    // Bad text must not exhaust the stack: nesting is limited far above any real filter.
    class DepthGuard {
    public:
        // Every '(' and every function argument goes back through parseOr, parseAnd and parseNot,
        // so this count tracks nesting. The 201st open level fails, and the destructor restores
        // the count even when a throw unwinds.
        explicit DepthGuard(Parser &p) : m_p(p) {
            if (++m_p.m_depth > kMaxDepth)
                fail(kFilterWhat, m_p.cur().pos, QStringLiteral("expression nested too deeply"));
        }
        ~DepthGuard() { --m_p.m_depth; }
        DepthGuard(const DepthGuard &) = delete;
        DepthGuard &operator=(const DepthGuard &) = delete;

    private:
        Parser &m_p;
    };
    static constexpr int kMaxDepth = 200;

    NodeP parseNot() {
        const DepthGuard guard(*this);
        // NOT takes a whole comparison, so NOT a = 1 means NOT (a = 1), and NOT NOT x is allowed.
        if (isKeyword(cur(), "NOT")) {
            const int p = cur().pos;
            advance();
            NodeP a = parseNot();
            requireCondition(*a);
            return std::make_unique<Not>(std::move(a), p);
        }
        return parseCompare();
    }

    NodeP parseCompare() {
        NodeP a = parsePrimary();
        const Token &t = cur();
        if (t.kind == Tok::Op) {
            const int p = t.pos;
            // Only the six operator texts that tokenize produces reach here, so the final case is
            // ">=".
            const Op op = t.text == "=" ? Op::Eq : t.text == "<>" ? Op::Ne : t.text == "<" ? Op::Lt
                        : t.text == ">" ? Op::Gt : t.text == "<=" ? Op::Le : Op::Ge;
            advance();
            // One comparison per level: in a = b = c the second '=' is left over, and parse
            // reports it as unexpected.
            NodeP b = parsePrimary();
            return makeCompare(op, std::move(a), std::move(b), p);
        }
        bool negated = false;
        int notPos = t.pos;
        // NOT followed by LIKE or IN is negation of that test; any other NOT after an operand is
        // left for the caller to report.
        if (isKeyword(t, "NOT") && (isKeyword(next(), "LIKE") || isKeyword(next(), "IN"))) {
            negated = true;
            advance();
        }
        if (isKeyword(cur(), "LIKE")) {
            const int p = cur().pos;
            advance();
            NodeP pattern = parsePrimary();
            // Both sides are converted to text. A number constant keeps its written text, so Code
            // LIKE '1%' and 12 LIKE '1%' both work.
            NodeP like = std::make_unique<Like>(coerce(std::move(a), Kind::String),
                                                coerce(std::move(pattern), Kind::String), p);
            return negated ? std::make_unique<Not>(std::move(like), notPos) : std::move(like);
        }
        if (isKeyword(cur(), "IN")) {
            const int p = cur().pos;
            advance();
            NodeP in = parseInList(std::move(a), p);
            return negated ? std::make_unique<Not>(std::move(in), notPos) : std::move(in);
        }
        if (isKeyword(cur(), "IS")) {
            const int p = cur().pos;
            advance();
            bool isNot = false;
            if (isKeyword(cur(), "NOT")) {
                isNot = true;
                advance();
            }
            if (!isKeyword(cur(), "NULL"))
                fail(kFilterWhat, cur().pos, QStringLiteral("expected NULL but found %1").arg(describe(cur())));
            advance();
            return std::make_unique<IsNull>(std::move(a), isNot, p);
        }
        return a;
    }

    // Items are primaries, and at least one is required because parsePrimary refuses ')'. Every
    // item is coerced to the list's kind, so an item that does not convert is an error of the
    // text.
    NodeP parseInList(NodeP value, int p) {
        expect(Tok::LParen, QStringLiteral("'(' after IN"));
        std::vector<NodeP> items;
        while (true) {
            items.push_back(parsePrimary());
            if (cur().kind == Tok::Comma) {
                advance();
                continue;
            }
            expect(Tok::RParen, QStringLiteral("',' or ')' in the IN list"));
            break;
        }
        Kind k = value->kind;
        // In 5 IN (Qty, 7) the constant 5 does not decide; Qty makes the list compare as numbers.
        if (value->isConst()) // a constant on the left: the list's non-constant items decide
            for (const NodeP &item : items)
                if (!item->isConst()) { k = item->kind; break; }
        checkComparable(k, value->pos);
        for (NodeP &item : items) {
            checkComparable(item->kind, item->pos);
            item = coerce(std::move(item), k);
        }
        value = coerce(std::move(value), k);
        const auto *field = dynamic_cast<const FieldNode *>(value.get());
        const bool allConst = std::all_of(items.begin(), items.end(), [](const NodeP &n) { return n->isConst(); });
        // A field against only constants gets a node that needs no per-item virtual calls; a
        // Boolean list, or one with a non-constant item, uses the general In.
        if (field && allConst && (k == Kind::Number || k == Kind::DateTime)) {
            std::vector<double> numbers;
            for (const NodeP &item : items)
                numbers.push_back(static_cast<const Literal &>(*item).number());
            return std::make_unique<FieldInNumbers>(field->index(), std::move(numbers), toleranceOf(k), p);
        }
        if (field && allConst && k == Kind::String) {
            QStringList texts;
            for (const NodeP &item : items)
                texts << static_cast<const Literal &>(*item).text();
            return std::make_unique<FieldInTexts>(field->index(), std::move(texts), p);
        }
        return std::make_unique<In>(k, std::move(value), std::move(items), p);
    }

    NodeP parsePrimary() {
        const Token t = cur();
        switch (t.kind) {
        case Tok::LParen: {
            advance();
            NodeP n = parseOr();
            expect(Tok::RParen, QStringLiteral("')'"));
            return n;
        }
        case Tok::String:
            advance();
            return std::make_unique<Literal>(Kind::String, t.pos, t.text, 0.0, false);
        // The sign applies only to a number constant, so -Price is refused.
        case Tok::Minus: {
            advance();
            if (cur().kind != Tok::Number)
                fail(kFilterWhat, t.pos, QStringLiteral("expected a number after '-'"));
            NodeP n = numberLiteral(cur(), true);
            advance();
            return n;
        }
        case Tok::Number: {
            NodeP n = numberLiteral(t, false);
            advance();
            return n;
        }
        case Tok::Ident: {
            // Unbracketed TRUE and FALSE are constants; [True] is looked up as a field.
            if (!t.bracketed && (isKeyword(t, "TRUE") || isKeyword(t, "FALSE"))) {
                advance();
                const bool b = isKeyword(t, "TRUE");
                return std::make_unique<Literal>(Kind::Boolean, t.pos, b ? "True" : "False", b ? 1.0 : 0.0, b);
            }
            // An unbracketed name followed by '(' is a function call.
            if (!t.bracketed && next().kind == Tok::LParen)
                return parseFunction();
            if (isReserved(t))
                fail(kFilterWhat, t.pos, QStringLiteral("expected a field or value but found %1").arg(describe(t)));
            const int index = m_fields.fieldIndex(t.text);
            if (index < 0)
                fail(kFilterWhat, t.pos, QStringLiteral("unknown field '%1'").arg(t.text));
            advance();
            return std::make_unique<FieldNode>(index, m_fields.fieldType(index), t.pos);
        }
        case Tok::End:
            // fail never returns, so no case needs a return after it.
            fail(kFilterWhat, t.pos, QStringLiteral("unexpected end of expression"));
        default:
            fail(kFilterWhat, t.pos, QStringLiteral("expected a field or value but found %1").arg(describe(t)));
        }
    }

    // Only UPPER and LOWER exist. The argument may be any expression except a blob, and it is
    // converted to text.
    NodeP parseFunction() {
        const Token name = cur();
        const bool upper = isKeyword(name, "UPPER");
        if (!upper && !isKeyword(name, "LOWER"))
            fail(kFilterWhat, name.pos, QStringLiteral("unknown function '%1'").arg(name.text));
        advance();
        expect(Tok::LParen, QStringLiteral("'('"));
        NodeP arg = parseOr();
        expect(Tok::RParen, QStringLiteral("')'"));
        checkComparable(arg->kind, arg->pos);
        return std::make_unique<CaseFunction>(coerce(std::move(arg), Kind::String), upper, name.pos);
    }

    NodeP numberLiteral(const Token &t, bool negative) const {
        bool ok = false;
        double v = t.text.toDouble(&ok);
        if (!ok)
            fail(kFilterWhat, t.pos, QStringLiteral("invalid number '%1'").arg(t.text));
        if (negative)
            v = -v;
        // The stored text keeps the sign, so coercing -5 to text gives "-5".
        return std::make_unique<Literal>(Kind::Number, t.pos, negative ? "-" + t.text : t.text, v, v != 0);
    }

    static void checkComparable(Kind k, int pos) {
        if (k == Kind::Blob)
            fail(kFilterWhat, pos, QStringLiteral("a blob field cannot be compared"));
    }

    // The kind a comparison works in: the fields and functions decide, the constants follow.
    static Kind compareKind(const Node &a, const Node &b) {
        auto rank = [](Kind k) {
            switch (k) {
            case Kind::DateTime: return 4;
            case Kind::Number: return 3;
            case Kind::Boolean: return 2;
            default: return 1;
            }
        };
        // When at least one side is not constant, only those sides vote. The highest rank wins, so
        // Price = '12' works in numbers, and Name = 5 works in text because 5 is converted to "5".
        // Two constants both vote, so 1 = '1' works in numbers.
        const bool anyLive = !a.isConst() || !b.isConst();
        Kind best = Kind::String;
        for (const Node *n : {&a, &b}) {
            if (anyLive && n->isConst())
                continue;
            if (rank(n->kind) > rank(best))
                best = n->kind;
        }
        return best;
    }

    NodeP makeCompare(Op op, NodeP a, NodeP b, int p) {
        checkComparable(a->kind, a->pos);
        checkComparable(b->kind, b->pos);
        const Kind k = compareKind(*a, *b);
        a = coerce(std::move(a), k);
        b = coerce(std::move(b), k);
        // After this swap a constant is only ever on the right, which the '*' prefix check in
        // Compare relies on.
        if (a->isConst() && !b->isConst()) { // keep the constant on the right
            std::swap(a, b);
            op = mirror(op);
        }
        // A field against a constant in numbers, dates or text gets a specialised node; a Boolean
        // field, or two non-constant sides, uses the general Compare.
        if (const auto *field = dynamic_cast<const FieldNode *>(a.get()); field && b->isConst()) {
            const Literal &lit = static_cast<const Literal &>(*b);
            if (k == Kind::Number || k == Kind::DateTime)
                return std::make_unique<FieldNumberCompare>(field->index(), op, lit.number(), toleranceOf(k), p);
            if (k == Kind::String)
                return std::make_unique<FieldTextCompare>(field->index(), op, lit.text(), p);
        }
        return std::make_unique<Compare>(op, k, std::move(a), std::move(b), p);
    }

    // Constants are converted here, once; a value that does not convert is an error of the text.
    NodeP coerce(NodeP n, Kind k) const {
        if (!n->isConst() || n->kind == k)
            return n;
        const Literal &lit = static_cast<const Literal &>(*n);
        const int p = lit.pos;
        switch (k) {
        case Kind::String:
            return std::make_unique<Literal>(k, p, lit.text(), lit.number(), lit.boolean());
        case Kind::Number: {
            double v = lit.number();
            // The settings' decimal separator is tried first, then '.', so with ',' both '3,5' and
            // '3.5' give 3.5. A Boolean constant keeps the 1 or 0 it was built with.
            if (lit.kind == Kind::String && !textToDouble(lit.text(), m_fs.decimalSeparator, v)
                && !textToDouble(lit.text(), '.', v))
                fail(kFilterWhat, p, QStringLiteral("'%1' is not a valid number").arg(lit.text()));
            return std::make_unique<Literal>(k, p, lit.text(), v, v != 0);
        }
        case Kind::DateTime: {
            double v = lit.number();
            // A Boolean cannot be a date, while a number constant is taken directly as a day
            // number.
            if (lit.kind == Kind::Boolean)
                fail(kFilterWhat, p, QStringLiteral("%1 is not a valid date").arg(lit.text()));
            if (lit.kind == Kind::String && !ReadFilterDateTime(lit.text(), m_fs, v))
                fail(kFilterWhat, p, QStringLiteral("'%1' is not a valid date").arg(lit.text()));
            return std::make_unique<Literal>(k, p, lit.text(), v, v != 0);
        }
        case Kind::Boolean: {
            bool b = lit.boolean();
            // Text must be true, false, 1 or 0; a number constant is true when nonzero.
            if (lit.kind == Kind::String && !textToBool(lit.text(), b))
                fail(kFilterWhat, p, QStringLiteral("'%1' is not a valid Boolean").arg(lit.text()));
            return std::make_unique<Literal>(k, p, lit.text(), b ? 1.0 : 0.0, b);
        }
        // Blob is refused earlier by checkComparable, so the constant is returned unchanged.
        case Kind::Blob: break;
        }
        return n;
    }

    std::vector<Token> m_tokens;
    size_t m_i = 0;
    int m_depth = 0;
    const FilterFieldResolver &m_fields;
    const FormatSettings &m_fs;
};

class ParsedFilter final : public FilterExpression {
public:
    // The field list is sorted with duplicates removed, so a field read twice is listed once; a
    // null root reads no fields.
    explicit ParsedFilter(NodeP root) : m_root(std::move(root)) {
        if (m_root) {
            m_root->collectFields(m_fields);
            std::sort(m_fields.begin(), m_fields.end());
            m_fields.erase(std::unique(m_fields.begin(), m_fields.end()), m_fields.end());
        }
    }
    // No root means blank filter text, which accepts every row. Otherwise only True passes, so
    // rows giving Unknown are rejected like rows giving False.
    bool matches(const FilterRow &row, int filterOptions) const override {
        if (!m_root)
            return true;
        const Ctx c{row, (filterOptions & foCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive,
                    !(filterOptions & foNoPartialCompare)};
        return m_root->test(c) == Tri::True;
    }
    std::vector<int> fieldsUsed() const override { return m_fields; }

private:
    NodeP m_root;
    std::vector<int> m_fields;
};

} // namespace

std::unique_ptr<FilterExpression> FilterExpression::parse(const QString &text, const FilterFieldResolver &fields,
                                                          const FormatSettings &fs) {
    // Text that is blank after trimming is never tokenized and gives a filter that accepts
    // everything.
    if (text.trimmed().isEmpty())
        return std::make_unique<ParsedFilter>(nullptr);
    Parser parser(text, fields, fs);
    return std::make_unique<ParsedFilter>(parser.parse());
}

ParsedAggregate ParseAggregate(const QString &expression, const FilterFieldResolver &fields) {
    std::vector<Token> t = tokenize(expression, kAggregateWhat);
    // Padding repeats the final End token, so indexes 1 to 4 always exist. "sum" alone therefore
    // fails with "expected '(' but found end of expression".
    while (t.size() < 5) // func ( arg ) end: short texts read as ending early
        t.push_back(t.back());
    auto expect = [&](size_t i, Tok kind, const char *what) {
        if (t[i].kind != kind)
            fail(kAggregateWhat, t[i].pos, QStringLiteral("expected %1 but found %2").arg(QLatin1String(what), describe(t[i])));
    };
    if (t[0].kind != Tok::Ident || t[0].bracketed)
        fail(kAggregateWhat, t[0].pos, QStringLiteral("expected an aggregate function but found %1").arg(describe(t[0])));
    // Function names match ignoring case through isKeyword.
    static const struct { const char *name; ParsedAggregate::Func func; } kFuncs[] = {
        {"MAX", ParsedAggregate::Max}, {"MIN", ParsedAggregate::Min}, {"SUM", ParsedAggregate::Sum},
        {"COUNT", ParsedAggregate::Count}, {"AVG", ParsedAggregate::Avg}};
    ParsedAggregate result;
    bool known = false;
    for (const auto &f : kFuncs) {
        if (isKeyword(t[0], f.name)) {
            result.func = f.func;
            known = true;
        }
    }
    if (!known)
        fail(kAggregateWhat, t[0].pos, QStringLiteral("unknown function '%1'").arg(t[0].text));
    expect(1, Tok::LParen, "'('");
    const Token &arg = t[2];
    if (arg.kind == Tok::Star) {
        if (result.func != ParsedAggregate::Count)
            fail(kAggregateWhat, arg.pos, QStringLiteral("'*' is allowed only in count(*)"));
        // count(*) counts rows without naming a field, and this is marked by the field index -1.
        result.fieldIndex = -1;
    } else if (arg.kind == Tok::Ident) {
        result.fieldIndex = fields.fieldIndex(arg.text);
        if (result.fieldIndex < 0)
            fail(kAggregateWhat, arg.pos, QStringLiteral("unknown field '%1'").arg(arg.text));
        const FieldType type = fields.fieldType(result.fieldIndex);
        const Kind k = kindOf(type);
        const bool additive = result.func == ParsedAggregate::Sum || result.func == ParsedAggregate::Avg;
        // SUM and AVG refuse text and Boolean fields; MAX, MIN and COUNT accept them. A blob field
        // is refused for every function.
        if (k == Kind::Blob || (additive && (k == Kind::String || k == Kind::Boolean)))
            fail(kAggregateWhat, arg.pos, QStringLiteral("cannot take %1 of the %2 field '%3'")
                                              .arg(t[0].text.toLower(), kindName(k), arg.text));
    } else {
        fail(kAggregateWhat, arg.pos, QStringLiteral("expected a field name or '*' but found %1").arg(describe(arg)));
    }
    expect(3, Tok::RParen, "')'");
    // Anything after the closing ')' is refused.
    expect(4, Tok::End, "the end");
    return result;
}

} // namespace hv
