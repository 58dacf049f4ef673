#pragma once
// Where the chapters of a DVD title start. Pure.
#include <vector>

// Seconds from the title's start, ascending, the first at 0: the source's own chapter marks
// when it has two or more, else a point every `everyMinutes` minutes (0: the title is one
// chapter). Points in the title's last second, or past its end, are left out, and a title
// has at most 99 chapters. An unknown length (negative) keeps the marks and adds no points.
std::vector<double> TitleChapterStarts(const std::vector<double>& sourceMarks, double titleSeconds, int everyMinutes);
