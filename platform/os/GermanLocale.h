#pragma once
// German regional settings for the whole program, whatever the machine's
// language: the toolkit writes dates and numbers in German (spin boxes
// "1,00", the file dialog's "17.12.26 14:05"), the C library keeps the
// decimal point the program's files are written with. Two steps, because the
// toolkit reads the date category of its system locale (the file dialog's
// dates) from the environment while the application object is made, and the
// application object sets the C library's locale from the environment.

// Before the application object: names the German date category.
void GermanLocaleBeforeTheApplication();

// Once the application object exists: German as the toolkit's default
// locale, the C library's categories one by one.
void GermanLocaleForTheApplication();
