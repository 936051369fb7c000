#pragma once

#include <QString>

#include <optional>

// Numbers as the labels hold them: the digits 0 to 9 and the decimal
// separator of the player's locale, never a group separator, in every
// locale.
namespace zb::sim {

// The text as a number, or nothing when it is not one: other digits,
// another separator, "nan" and "inf" are no numbers.
std::optional<double> readNumber(const QString &text);

// A counter's text: the shortest decimal form in digits, "1" for 1.0 and
// "100000" for 1e5, never an exponent.
QString counterText(double value);

// A level as the readouts first receive it: rounded to seven significant
// digits, without trailing zeros ("1.8", "0.1999999", "50").
QString sevenDigits(float value);

// The "0.00" pattern: one digit at least before the separator, exactly
// two after it.
QString twoDecimals(double value);

} // namespace zb::sim
