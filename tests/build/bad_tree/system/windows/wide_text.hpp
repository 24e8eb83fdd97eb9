// A header the fixtures include; its content does not matter to the check.
#pragma once
