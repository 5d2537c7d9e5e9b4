#pragma once
// Where the flat progress bar draws its fill or its moving block: the inset inside
// the frame, the filled share of a bar with a known amount of work, and the moving
// block of a bar without one (back and forth, or running through). Pure; any thread.
#include <QRect>

// The gap between the bar's edge and its fill: the frame (1) and border pixels, but
// less than half the height.
int ProgressInset(int height, int border);

// The filled part for position between min and max (nothing when min = max), rounded
// to the nearest pixel.
QRect NormalFill(int width, int height, int inset, int position, int min, int max);

// The block of a bar whose block moves back and forth: one animation step of
// `increment` pixels moves it on and turns it around at the end. position and forward
// are the animation state, kept by the caller.
void StepReverse(int width, int barWidth, int increment, int& position, bool& forward);
QRect ReverseBlock(int width, int height, int inset, int barWidth, int position, bool forward);

// The block of a bar whose block runs through from the left edge to the right one.
void StepContinuous(int width, int barWidth, int increment, int& position);
QRect ContinuousBlock(int width, int height, int inset, int barWidth, int position);
