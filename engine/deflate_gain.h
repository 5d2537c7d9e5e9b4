#pragma once
// Whether a piece of data is worth deflating at all. Data that are noise to deflate
// (compressed media, archives, encrypted files) cost a deflate the most time of all and
// come out no smaller than stored; telling them apart first costs a few per cent of
// that. The test is strict: data it calls not worth deflating are stored, and deflate
// could have saved at most about 1 % of them.
#include <QByteArrayView>

// False when data show neither byte values that a code of their own would shorten (each
// piece of about 16 KiB, the stretch one deflate block codes, taken on its own) nor
// repeats of 4 bytes or more within 32 KiB (history, the data just before them, counts
// as seen). Always true for less than one such piece: too few bytes to judge, they are
// deflated. A pure function of its arguments.
bool WorthDeflating(QByteArrayView history, QByteArrayView data);
