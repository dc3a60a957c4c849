// The clear colour.
void main()
{
    fragColor = modColor;
}
