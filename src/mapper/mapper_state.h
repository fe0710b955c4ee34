// State of the level-diagram mapper and the universe scan.
#pragma once

struct MapperState {};
