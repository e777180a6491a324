#pragma once

#include <QString>
#include <cstddef>

// Writes a vCard 3.0 book of `people` cards, person i named 王小i with the mobile number
// "+86 138-" and i in eight digits (normalised: +86138 and the eight digits).
bool writeVCardBook(const QString& path, std::size_t people);
// The normalised number of person i of such a book.
QString vCardBookPhone(std::size_t person);
