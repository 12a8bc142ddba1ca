#pragma once
// The life of the magazine from start to exit.
void zine_main();
