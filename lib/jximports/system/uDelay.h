#pragma once
// A busy wait of whole seconds: Count / 1000 of them, so below 1000 it returns
// at once. It holds the calling thread the whole time: no sleep, no events.
void Delay(unsigned Count);
