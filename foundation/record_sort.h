#pragma once
// In-place quicksort of an array of fixed-size records (tables read from files,
// lists of file entries). Not stable. Any thread, as long as the caller owns data.
#include <QtGlobal>
#include <functional>

// Answers whether record a goes before record b.
using TRecordLess = std::function<bool(const void* a, const void* b)>;

// Sorts the count records of recordSize bytes at data by less. Records are moved
// as bytes, so they must be trivially copyable. Nothing happens for count < 2 or
// recordSize < 1. The recursion goes into the smaller part only, so the stack
// stays small also for input that degrades the pivot choice.
void SortRecords(void* data, qsizetype count, qsizetype recordSize, const TRecordLess& less);
