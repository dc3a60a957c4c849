// Process entry: everything happens in appMainEntry (AppMain.cpp).
int appMainEntry();

int main()
{
    return appMainEntry();
}
