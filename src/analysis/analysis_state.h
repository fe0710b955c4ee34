// State of the navigation and trade analyses.
#pragma once

struct AnalysisState {};
