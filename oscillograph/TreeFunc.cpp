#include "oscillograph/TreeFunc.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>

#include "graphlib/core/NumericUtils.h"
#include "graphlib/drawing/DrawGeometry.h"

const std::array<TFormulaOperator, 13> FormulaOperators{{
    {"+", '+', 0},
    {"*", '*', 1},
    {"/", '/', 1},
    {"^", '^', 2},
    {".AND.", '&', 3},
    {".OR.", '#', 3},
    {".XOR.", '@', 3},
    {"=", '=', 4},
    {"<>", '|', 4},
    {">", '>', 4},
    {"<", '<', 4},
    {"<=", '{', 4},
    {">=", '}', 4},
}};

const std::array<const char*, 16> FormulaFunctions{
    "SIN", "COS", "EXP",          "ABS",      "SQRT",   "SQR",    "NOT",    "SGN",
    "INT", "LN",  "DIFFERENTIAL", "INTEGRAL", "ARCSIN", "ARCCOS", "ARCTAN", "ROUND"};

std::string FormulaErrorText(int code) {
    // The texts as the program has always shown them, misspellings included.
    static const std::pair<int, const char*> kTexts[] = {
        {kFormulaEmpty, "Не задано выражение!"},
        {kFormulaMissingClose, "Ожидается ')'!"},
        {kFormulaMissingOpen, "Ожидается '('!"},
        {kFormulaUnknownFunction, "Неизвестная функция!"},
        {kFormulaSyntax, "Не правильно задано выражение!"},
        {kFormulaBadReference, "Не правильно заданая переменная!"},
        {kFormulaDivisionByZero, "Деление на ноль!"},
        {kFormulaDomain, "Не верно задан аргумент функции!"},
        {kFormulaSizes, "Разная размерность масивов данных!"},
        {kFormulaEmptyOperand, "Не правильно задан один из операндов!"},
        {kFormulaOverflow, "Переполнение при вычислении!"},
    };
    for (const auto& [c, text] : kTexts)
        if (c == code) return text;
    return {};
}

// --- Bindings ----------------------------------------------------------------------------------

long TFormulaBindings::AddArray(const MasReal& values) {
    arrays_.push_back(&values);
    return static_cast<long>(arrays_.size());
}

long TFormulaBindings::AddNumber(double value) {
    numbers_.push_back(value);
    return static_cast<long>(numbers_.size());
}

const MasReal* TFormulaBindings::Array(long handle) const {
    if (handle < 1 || static_cast<size_t>(handle) > arrays_.size()) return nullptr;
    return arrays_[static_cast<size_t>(handle) - 1];
}

const double* TFormulaBindings::Number(long handle) const {
    if (handle < 1 || static_cast<size_t>(handle) > numbers_.size()) return nullptr;
    return &numbers_[static_cast<size_t>(handle) - 1];
}

size_t TOperand::Count() const {
    return Kind == VarMasValue && Values ? Values->size() : 1;
}

namespace {

// --- Preparing the text ------------------------------------------------------------------------

/// The text without comments ("{" through the next "}", or to the end when none follows) and
/// spaces, ASCII letters in upper case; what stands between "[" and the next "]" is kept as it
/// is.
std::string Prepare(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '{') {
            const size_t end = text.find('}', i + 1);
            if (end == std::string_view::npos) break;
            i = end;
        } else if (c == '[') {
            const size_t end = text.find(']', i + 1);
            const size_t stop = end == std::string_view::npos ? text.size() : end + 1;
            out.append(text.substr(i, stop - i));
            i = stop - 1;
        } else if (c != ' ') {
            out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        }
    }
    return out;
}

/// Counts "(" against ")" outside the references: 0, or the error of the side that is short.
int CountBrackets(std::string_view text) {
    long balance = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '[') {
            const size_t end = text.find(']', i + 1);
            if (end == std::string_view::npos) break;
            i = end;
        } else if (text[i] == '(') {
            ++balance;
        } else if (text[i] == ')') {
            --balance;
        }
    }
    if (balance > 0) return kFormulaMissingClose;
    if (balance < 0) return kFormulaMissingOpen;
    return 0;
}

// --- Tokens ------------------------------------------------------------------------------------

enum class TokKind { End, Number, Reference, Name, Open, Close, Minus, Operator, Bad };

struct Token {
    TokKind Kind = TokKind::End;
    std::string_view Text;  // the number, the name, the reference's content
    int Op = -1;            // Operator: index into FormulaOperators
    double Value = 0;       // Number
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

int OperatorByCode(char code) {
    for (size_t k = 0; k < FormulaOperators.size(); ++k)
        if (FormulaOperators[k].Code == code) return static_cast<int>(k);
    return -1;
}

/// The dotted operator (.AND. .OR. .XOR.) at the start of s; -1 when none.
int DottedOperator(std::string_view s, size_t& length) {
    for (size_t k = 4; k <= 6; ++k) {
        const std::string_view t = FormulaOperators[k].Text;
        if (s.substr(0, t.size()) == t) {
            length = t.size();
            return static_cast<int>(k);
        }
    }
    return -1;
}

class Lexer {
public:
    explicit Lexer(std::string_view text) : text_(text) { Next(); }
    const Token& Peek() const { return tok_; }
    Token Take() {
        Token t = tok_;
        Next();
        return t;
    }

private:
    void Next();
    bool LexNumber();

    std::string_view text_;
    size_t pos_ = 0;
    Token tok_;
};

bool Lexer::LexNumber() {
    const size_t start = pos_;
    size_t p = pos_;
    while (p < text_.size() && IsDigit(text_[p])) ++p;
    bool digits = p > start;
    if (p < text_.size() && text_[p] == '.') {
        size_t length = 0;
        if (DottedOperator(text_.substr(p), length) < 0) {
            ++p;
            const size_t fraction = p;
            while (p < text_.size() && IsDigit(text_[p])) ++p;
            digits = digits || p > fraction;
        }
    }
    if (!digits) return false;
    if (p < text_.size() && text_[p] == 'E') {
        size_t q = p + 1;
        if (q < text_.size() && (text_[q] == '+' || text_[q] == '-')) ++q;
        const size_t exponent = q;
        while (q < text_.size() && IsDigit(text_[q])) ++q;
        if (q > exponent) p = q;  // "2E" alone: the number ends before the E
    }
    tok_.Kind = TokKind::Number;
    tok_.Text = text_.substr(start, p - start);
    // Not strtod: the number format must not follow the locale of the process.
    const auto [end, ec] =
        std::from_chars(tok_.Text.data(), tok_.Text.data() + tok_.Text.size(), tok_.Value);
    (void)end;
    // Out of range: too small is 0, too large is refused when evaluated.
    if (ec == std::errc::result_out_of_range)
        tok_.Value = tok_.Text.find("E-") != std::string_view::npos ? 0.0 : HUGE_VAL;
    pos_ = p;
    return true;
}

void Lexer::Next() {
    tok_ = Token{};
    if (pos_ >= text_.size()) return;
    const char c = text_[pos_];
    if (IsDigit(c) || c == '.') {
        size_t length = 0;
        const int dotted = c == '.' ? DottedOperator(text_.substr(pos_), length) : -1;
        if (dotted >= 0) {
            tok_.Kind = TokKind::Operator;
            tok_.Op = dotted;
            pos_ += length;
            return;
        }
        if (LexNumber()) return;
    }
    if (IsLetter(c)) {
        const size_t start = pos_;
        while (pos_ < text_.size() && (IsLetter(text_[pos_]) || IsDigit(text_[pos_]))) ++pos_;
        tok_.Kind = TokKind::Name;
        tok_.Text = text_.substr(start, pos_ - start);
        return;
    }
    if (c == '[') {
        const size_t end = text_.find(']', pos_ + 1);
        const size_t nested = text_.find('[', pos_ + 1);
        if (end == std::string_view::npos || nested < end) {
            tok_.Kind = TokKind::Bad;
            pos_ = text_.size();
            return;
        }
        tok_.Kind = TokKind::Reference;
        tok_.Text = text_.substr(pos_ + 1, end - pos_ - 1);
        pos_ = end + 1;
        return;
    }
    ++pos_;
    if (c == '(') {
        tok_.Kind = TokKind::Open;
    } else if (c == ')') {
        tok_.Kind = TokKind::Close;
    } else if (c == '-' || c == '~') {
        tok_.Kind = TokKind::Minus;
    } else {
        // Two-character operators first, then the one-character codes.
        const std::string_view two = text_.substr(pos_ - 1, 2);
        for (size_t k = 8; k <= 12; ++k) {
            if (std::string_view(FormulaOperators[k].Text) == two && two.size() == 2) {
                tok_.Kind = TokKind::Operator;
                tok_.Op = static_cast<int>(k);
                ++pos_;
                return;
            }
        }
        const int op = OperatorByCode(c);
        if (op >= 0) {
            tok_.Kind = TokKind::Operator;
            tok_.Op = op;
        } else {
            tok_.Kind = TokKind::Bad;
        }
    }
}

// --- Parsing -----------------------------------------------------------------------------------

/// A parsed operand and the depth of the tree below it.
struct Parsed {
    TOperand Operand;
    int Depth = 0;
};

/// The integer of a reference field; 0 when it is not a positive decimal integer.
long FieldNumber(std::string_view field) {
    if (field.empty() || field.size() > 9) return 0;
    long n = 0;
    for (char c : field) {
        if (!IsDigit(c)) return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

std::vector<std::string_view> SplitFields(std::string_view content) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (size_t i = 0; i <= content.size(); ++i) {
        if (i == content.size() || content[i] == '.') {
            fields.push_back(content.substr(start, i - start));
            start = i + 1;
        }
    }
    return fields;
}

class Parser {
public:
    Parser(std::string_view text, const TFormulaBindings& bindings)
        : lex_(text), bindings_(bindings) {}

    /// The whole text as one operand; Error set when it does not parse.
    Parsed Parse() {
        Parsed p = Sum(0);
        if (!error_ && lex_.Peek().Kind != TokKind::End) Fail(kFormulaSyntax);
        return p;
    }
    int error_ = 0;

private:
    enum class Level { Power, Logic, Compare, Primary };

    void Fail(int code) {
        if (!error_) error_ = code;
    }

    /// A binary node of operator op over two operands.
    Parsed Binary(int op, Parsed left, Parsed right) {
        auto node = std::make_unique<TOperation>();
        node->Code = op;
        node->Arity = 2;
        node->Left = std::move(left.Operand);
        node->Right = std::make_unique<TOperand>(std::move(right.Operand));
        Parsed p;
        p.Operand.Kind = TOperand::Operation;
        p.Operand.Sub = std::move(node);
        p.Depth = 1 + std::max(left.Depth, right.Depth);
        if (p.Depth > kFormulaMaxDepth) Fail(kFormulaSyntax);
        return p;
    }

    /// -x as the product -1 * x.
    Parsed Negate(Parsed x) {
        Parsed minusOne;
        minusOne.Operand.Kind = TOperand::Const;
        minusOne.Operand.Value = -1;
        return Binary(1, std::move(minusOne), std::move(x));
    }

    bool TakeOperator(int cls, int& op) {
        const Token& t = lex_.Peek();
        if (t.Kind != TokKind::Operator || FormulaOperators[t.Op].Class != cls) return false;
        op = t.Op;
        lex_.Take();
        return true;
    }

    // Sum := Product { ("+" | "-") Product }
    Parsed Sum(int depth) {
        Parsed left = Product(depth);
        while (!error_) {
            int op = -1;
            if (TakeOperator(0, op)) {
                left = Binary(0, std::move(left), Product(depth));
            } else if (lex_.Peek().Kind == TokKind::Minus) {
                lex_.Take();
                left = Binary(0, std::move(left), Negate(Product(depth)));
            } else {
                break;
            }
        }
        return left;
    }

    // Product := Signed(Power) { ("*" | "/") Signed(Power) }
    Parsed Product(int depth) {
        Parsed left = Signed(Level::Power, depth);
        int op = -1;
        while (!error_ && TakeOperator(1, op))
            left = Binary(op, std::move(left), Signed(Level::Power, depth));
        return left;
    }

    /// An operand of the level, with any number of minus signs before it.
    Parsed Signed(Level level, int depth) {
        if (lex_.Peek().Kind != TokKind::Minus) return At(level, depth);
        lex_.Take();
        if (depth > kFormulaMaxDepth) {
            Fail(kFormulaSyntax);
            return {};
        }
        return Negate(Signed(level, depth + 1));
    }

    /// The operands of a level joined by its operators, left to right: "^" joins logical
    /// terms, the logical operators join comparisons, the comparisons join primaries. An
    /// operand after an operator may carry minus signs.
    Parsed At(Level level, int depth) {
        if (level == Level::Primary) return Primary(depth);
        const int cls = level == Level::Power ? 2 : level == Level::Logic ? 3 : 4;
        const Level next = level == Level::Power   ? Level::Logic
                           : level == Level::Logic ? Level::Compare
                                                   : Level::Primary;
        Parsed left = At(next, depth);
        int op = -1;
        while (!error_ && TakeOperator(cls, op))
            left = Binary(op, std::move(left), Signed(next, depth));
        return left;
    }

    // Primary := number | reference | function "(" Sum ")" | "(" Sum ")"
    Parsed Primary(int depth) {
        if (error_) return {};
        if (depth > kFormulaMaxDepth) {
            Fail(kFormulaSyntax);
            return {};
        }
        const Token t = lex_.Take();
        Parsed p;
        switch (t.Kind) {
            case TokKind::Number:
                p.Operand.Kind = TOperand::Const;
                p.Operand.Value = t.Value;
                return p;
            case TokKind::Reference:
                Reference(t.Text, p.Operand);
                return p;
            case TokKind::Open: {
                p = Sum(depth + 1);
                if (lex_.Take().Kind != TokKind::Close) Fail(kFormulaSyntax);
                return p;
            }
            case TokKind::Name:
                return Function(t.Text, depth);
            default:
                Fail(kFormulaSyntax);
                return p;
        }
    }

    Parsed Function(std::string_view name, int depth) {
        if (lex_.Peek().Kind != TokKind::Open) {
            Fail(kFormulaSyntax);  // a lone name
            return {};
        }
        int code = -1;
        for (size_t k = 0; k < FormulaFunctions.size(); ++k)
            if (name == FormulaFunctions[k]) code = static_cast<int>(k);
        if (code < 0) {
            Fail(kFormulaUnknownFunction);
            return {};
        }
        lex_.Take();
        if (lex_.Peek().Kind == TokKind::Close) {
            Fail(kFormulaSyntax);  // no argument
            return {};
        }
        Parsed argument = Sum(depth + 1);
        if (lex_.Take().Kind != TokKind::Close) Fail(kFormulaSyntax);
        auto node = std::make_unique<TOperation>();
        node->Code = code;
        node->Arity = 1;
        node->Left = std::move(argument.Operand);
        Parsed p;
        p.Operand.Kind = TOperand::Operation;
        p.Operand.Sub = std::move(node);
        p.Depth = argument.Depth + 1;
        if (p.Depth > kFormulaMaxDepth) Fail(kFormulaSyntax);
        return p;
    }

    /// A bound reference: "name.1.number" or "name.kind.values.times" (kind 2 analog, 3
    /// discrete).
    void Reference(std::string_view content, TOperand& operand) {
        const std::vector<std::string_view> f = SplitFields(content);
        const long kind = f.size() >= 3 ? FieldNumber(f[1]) : 0;
        const long last = f.size() >= 3 ? FieldNumber(f.back()) : 0;
        if (kind == 0 || last == 0) return Fail(kFormulaBadReference);
        if (kind > 3) return Fail(kFormulaSyntax);
        if (kind == 1) {
            const double* number = f.size() == 3 ? bindings_.Number(last) : nullptr;
            if (!number) return Fail(kFormulaBadReference);
            operand.Kind = TOperand::VarReal;
            operand.Value = *number;
            return;
        }
        const MasReal* values = f.size() == 4 ? bindings_.Array(FieldNumber(f[2])) : nullptr;
        const MasReal* times = f.size() == 4 ? bindings_.Array(last) : nullptr;
        if (!values || !times) return Fail(kFormulaBadReference);
        operand.Kind = TOperand::VarMasValue;
        operand.Discrete = kind == 3;
        operand.Values = values;
        operand.Times = times;
    }

    Lexer lex_;
    const TFormulaBindings& bindings_;
};

// --- Evaluation --------------------------------------------------------------------------------

/// The values of one operand: a view of a signal's array or an array of its own.
struct Arr {
    const MasReal* Ref = nullptr;
    MasReal Own;
    const MasReal& Get() const { return Ref ? *Ref : Own; }
};

/// 0 when x op y has a value, else its error: division by zero; zero to a power that is not
/// positive, or a negative base to a power that is not whole.
int BinaryDomain(int op, double x, double y) {
    if (op == 2 && y == 0) return kFormulaDivisionByZero;
    if (op == 3 && (x == 0 ? y <= 0 : x < 0 && std::trunc(y) != y)) return kFormulaDomain;
    return 0;
}

/// x op y of operator op (an index into FormulaOperators); comparisons and logic give 1 or 0.
double BinaryValue(int op, double x, double y) {
    switch (op) {
        case 0:
            return x + y;
        case 1:
            return x * y;
        case 2:
            return x / y;
        case 3:
            return x == 0 ? 0 : std::pow(x, y);
        case 4:
            return x > 0 && y > 0;
        case 5:
            return x > 0 || y > 0;
        case 6:
            return (x > 0) != (y > 0);
        case 7:
            return x == y;
        case 8:
            return x != y;
        case 9:
            return x > y;
        case 10:
            return x < y;
        case 11:
            return x <= y;
        default:
            return x >= y;
    }
}

/// 0 when function `code` has a value at x, else kFormulaDomain: SQRT of a negative number
/// (the root of 0 is 0), LN of a number not above 0, ARCSIN and ARCCOS outside -1..1.
int FunctionDomain(int code, double x) {
    const bool outside = (code == 4 && x < 0) || (code == 9 && x <= 0) ||
                         ((code == 12 || code == 13) && (x < -1 || x > 1));
    return outside ? kFormulaDomain : 0;
}

/// Function `code` (an index into FormulaFunctions, not DIFFERENTIAL or INTEGRAL) at x [rad].
double FunctionValue(int code, double x) {
    switch (code) {
        case 0:
            return std::sin(x);
        case 1:
            return std::cos(x);
        case 2:
            return std::exp(x);
        case 3:
            return std::fabs(x);
        case 4:
            return std::sqrt(x);
        case 5:
            return x * x;
        case 6:
            return x <= 0;
        case 7:
            return x > 0 ? 1 : x < 0 ? -1 : 0;
        case 9:
            return std::log(x);
        case 12:
            return std::asin(x);
        case 13:
            return std::acos(x);
        case 14:
            return std::atan(x);
        default:  // INT and ROUND: the default rounding, a half to the even neighbour
            return std::nearbyint(x);
    }
}

/// x op y over n values (a one-value operand, all = false, stands for every value) into out,
/// which may be one of the operands; 0 or the first error.
template <int Op>
int BinaryLoop(const double* x, bool xAll, const double* y, bool yAll, double* out, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const double a = x[xAll ? i : 0], b = y[yAll ? i : 0];
        if (std::isnan(a) || std::isnan(b)) {  // a gap of a record stays a gap
            out[i] = a + b;
            continue;
        }
        if (const int err = BinaryDomain(Op, a, b)) return err;
        out[i] = BinaryValue(Op, a, b);
        if (!std::isfinite(out[i])) return kFormulaOverflow;
    }
    return 0;
}

using BinaryLoopFn = int (*)(const double*, bool, const double*, bool, double*, size_t);
template <size_t... Op>
constexpr std::array<BinaryLoopFn, sizeof...(Op)> MakeBinaryLoops(std::index_sequence<Op...>) {
    return {&BinaryLoop<static_cast<int>(Op)>...};
}
/// One loop per operator, the operator chosen once for the whole array.
constexpr auto kBinaryLoops =
    MakeBinaryLoops(std::make_index_sequence<std::tuple_size_v<decltype(FormulaOperators)>>());

/// Function `Code` of n values into out, which may be the argument; 0 or the first error.
template <int Code>
int FunctionLoop(const double* x, double* out, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const double a = x[i];
        if (std::isnan(a)) {  // a gap of a record stays a gap
            out[i] = a;
            continue;
        }
        if (const int err = FunctionDomain(Code, a)) return err;
        out[i] = FunctionValue(Code, a);
        if (!std::isfinite(out[i])) return kFormulaOverflow;
    }
    return 0;
}

using FunctionLoopFn = int (*)(const double*, double*, size_t);
template <size_t... Code>
constexpr std::array<FunctionLoopFn, sizeof...(Code)> MakeFunctionLoops(
    std::index_sequence<Code...>) {
    return {&FunctionLoop<static_cast<int>(Code)>...};
}
constexpr auto kFunctionLoops =
    MakeFunctionLoops(std::make_index_sequence<std::tuple_size_v<decltype(FormulaFunctions)>>());

class Evaluator {
public:
    Evaluator(MasReal& times, const TFormulaOptions& options) : times_(times), options_(options) {}

    int Run(const TOperation& op, MasReal& out) {
        Arr l, r;
        int e = Take(op.Left, l);
        if (!e && op.Right) e = Take(*op.Right, r);
        if (e) return e;
        const MasReal& L = l.Get();
        if (op.Arity == 1) return Function(op.Code, L, l.Ref ? nullptr : &l.Own, out);
        const MasReal& R = r.Get();
        const size_t nl = std::max<size_t>(L.size(), 1), nr = std::max<size_t>(R.size(), 1);
        if (nl != nr && nl != 1 && nr != 1) return kFormulaSizes;
        if (L.empty() || R.empty()) return kFormulaEmptyOperand;
        const size_t n = std::max(nl, nr);
        const double* x = L.data();
        const double* y = R.data();
        // A sub-expression's own array of the result's length takes the result in its place
        // (each value is read before it is overwritten), so that a chain of operators over a
        // long signal does not fill a fresh array at every node.
        if (!l.Ref && l.Own.size() == n)
            out.swap(l.Own);
        else if (!r.Ref && r.Own.size() == n)
            out.swap(r.Own);
        else
            out.resize(n);
        return kBinaryLoops[op.Code](x, nl == n, y, nr == n, out.data(), n);
    }

private:
    int Take(const TOperand& o, Arr& a) {
        switch (o.Kind) {
            case TOperand::Operation:
                return Run(*o.Sub, a.Own);
            case TOperand::VarMasValue:
                if (options_.Spline && !o.Discrete) {
                    MasReal smoothed;
                    CalcBSpline(options_.SplineDivision, *o.Times, *o.Values, smoothed, a.Own);
                    times_ = std::move(smoothed);
                } else {
                    a.Ref = o.Values;
                }
                return 0;
            default:
                a.Own.assign(1, o.Value);
                return std::isfinite(o.Value) ? 0 : kFormulaOverflow;
        }
    }

    /// Function `code` of x into out; `own` is x when it is the argument's own array (the
    /// result then takes its place).
    int Function(int code, const MasReal& x, MasReal* own, MasReal& out) {
        if (x.empty()) return kFormulaDomain;
        if (code == 10 || code == 11) return OverTime(code, x, out);
        const double* in = x.data();
        const size_t n = x.size();
        if (own)
            out.swap(*own);
        else
            out.resize(n);
        return kFunctionLoops[code](in, out.data(), n);
    }

    /// DIFFERENTIAL and INTEGRAL over the formula's time array (a one-value argument stands for
    /// a constant signal).
    int OverTime(int code, const MasReal& x, MasReal& out) {
        if (times_.empty()) return kFormulaDomain;
        if (x.size() != 1 && x.size() != times_.size()) return kFormulaSizes;
        const MasReal constant = x.size() == 1 ? MasReal(times_.size(), x[0]) : MasReal{};
        const MasReal& v = x.size() == 1 ? constant : x;
        if (code == 10)
            CalcDerivative(times_, v, out);
        else
            CalcIntegral(times_, v, out);
        // A gap of a record leaves gaps in the result (the integral is unknown after it).
        const bool gaps = std::any_of(v.begin(), v.end(), [](double y) { return std::isnan(y); });
        for (double y : out)
            if (!std::isfinite(y) && !(gaps && std::isnan(y))) return kFormulaOverflow;
        return 0;
    }

    MasReal& times_;
    const TFormulaOptions& options_;
};

}  // namespace

TTreeFunc::TTreeFunc(const std::string& text, const TFormulaBindings& bindings) {
    Text = Prepare(text);
    if (Text.empty()) {
        Error = kFormulaEmpty;
        return;
    }
    Error = CountBrackets(Text);
    if (Error) return;
    Parser parser(Text, bindings);
    Parsed p = parser.Parse();
    Error = parser.error_;
    if (Error) return;
    if (p.Operand.Kind == TOperand::Operation) {
        Root = std::move(p.Operand.Sub);
        return;
    }
    // A lone operand stands at the top as itself plus 0.
    Root = std::make_unique<TOperation>();
    Root->Code = 0;
    Root->Arity = 2;
    Root->Left = std::move(p.Operand);
    Root->Right = std::make_unique<TOperand>();
}

void TTreeFunc::Evaluate(const TOperation& operation, MasReal& Times, MasReal& Values,
                         const TFormulaOptions& options) {
    Values.clear();
    if (Error == 0) {
        Evaluator evaluator(Times, options);
        Error = evaluator.Run(operation, Values);
    }
    if (Error) {
        Times.clear();
        Values.clear();
    }
}
