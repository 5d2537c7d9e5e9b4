#pragma once
// A point in local calendar time as the settings and task files store it: whole days
// since 1899-12-30 plus the time of day as the fraction. A bare date has no fraction.
using TDateTime = double;
